/*
 * Holds the one loader and performance in the global g_DMusic, which GetInstance returns. Init
 * must run before the getters return anything: it starts COM, creates the loader and then the
 * performance, and opens audio on the performance, throwing at the first failure. Release frees
 * the loader, stops and closes down the performance, then ends COM, nulling each pointer and
 * clearing the flag as it goes.
 */
#include "framework/sound/dmusic.h"

#include <cstdlib>

CDMusic g_DMusic;

CDMusic& CDMusic::GetInstance() {
  // The function-local static runs the lambda only once, so the exit handler is registered on the
  // first call however often GetInstance is called.
  static const bool registered = [] {
    std::atexit([] { g_DMusic.Release(); });
    return true;
  }();
  (void)registered;
  return g_DMusic;
}

void CDMusic::Init() {
  if (FAILED(CoInitialize(nullptr))) throw "FAILED CDMusic::CDMusic CoInitialize";
  // The flag is set as soon as COM starts, so Release ends COM even when a later step throws.
  m_IsComInitialized = true;
  if (FAILED(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectMusicLoader8,
                              reinterpret_cast<void**>(&m_pLoader))))
    throw "FAILED CDMusic::CDMusic CoCreateInstance[CLSID_DirectMusicLoader]";
  if (FAILED(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IDirectMusicPerformance8, reinterpret_cast<void**>(&m_pPerformance))))
    throw "FAILED CDMusic::CDMusic CoCreateInstance[CLSID_DirectMusicPerformance]";
  // Opens a dynamic stereo audio path with 64 performance channels. If this throws, the
  // performance already exists and is left for Release.
  if (FAILED(m_pPerformance->InitAudio(nullptr, nullptr, nullptr, DMUS_APATH_DYNAMIC_STEREO, 64, DMUS_AUDIOF_ALL,
                                       nullptr)))
    throw "FAILED CDMusic::CDMusic InitAudio";
}

void CDMusic::Release() {
  if (m_pLoader) {
    m_pLoader->Release();
    m_pLoader = nullptr;
  }
  if (m_pPerformance) {
    m_pPerformance->Stop(nullptr, nullptr, 0, 0);
    m_pPerformance->CloseDown();
    m_pPerformance->Release();
    m_pPerformance = nullptr;
  }
  if (m_IsComInitialized) {
    CoUninitialize();
    m_IsComInitialized = false;
  }
}
