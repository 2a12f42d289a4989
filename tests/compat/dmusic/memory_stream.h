// A stream over bytes in memory, standing in for the game's own stream in the tests. It counts
// clones and can be told to fail reads from a given position on, to deliver short reads, or to
// hold reads from a given position on until the test opens its gate (as a slow decoder would).
#pragma once

#include <dmusici.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace sound_test {

// Shut, it holds every read that reaches it; once opened it lets all through.
class ReadGate {
 public:
  void Open() {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_open = true;
    }
    m_opened.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> guard(m_lock);
    m_opened.wait(guard, [this] { return m_open; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_opened;
  bool m_open = false;
};

class MemoryStream : public IStream {
 public:
  explicit MemoryStream(std::string bytes) : m_bytes(std::make_shared<const std::string>(std::move(bytes))) {}
  MemoryStream(std::shared_ptr<const std::string> bytes, std::int64_t position)
      : m_bytes(std::move(bytes)), m_position(position) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) {
      *object = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override {
    ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    std::int64_t size = static_cast<std::int64_t>(m_bytes->size());
    std::int64_t n = std::clamp<std::int64_t>(size - m_position, 0, std::min<std::int64_t>(cb, maxRead));
    if (m_position >= failFrom) n = -1;
    if (gate && m_position >= gateFrom) gate->Pass();
    if (n < 0) return E_FAIL;
    std::memcpy(pv, m_bytes->data() + m_position, static_cast<std::size_t>(n));
    m_position += n;
    if (pcbRead) *pcbRead = static_cast<ULONG>(n);
    return S_OK;
  }
  HRESULT Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    std::int64_t base = origin == STREAM_SEEK_SET ? 0
                        : origin == STREAM_SEEK_CUR ? m_position
                                                    : static_cast<std::int64_t>(m_bytes->size());
    if (base + move.QuadPart < 0) return E_INVALIDARG;
    m_position = base + move.QuadPart;
    if (newPosition) newPosition->QuadPart = static_cast<ULONGLONG>(m_position);
    return S_OK;
  }
  HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT Clone(IStream** clone) override {
    ++clones;
    auto* copy = new MemoryStream(m_bytes, m_position);
    copy->failFrom = failFrom;
    copy->maxRead = maxRead;
    copy->gate = gate;
    copy->gateFrom = gateFrom;
    *clone = copy;
    return S_OK;
  }

  std::int64_t failFrom = INT64_MAX;  // reads at or past this position fail
  std::int64_t maxRead = INT64_MAX;   // the most one read delivers
  std::shared_ptr<ReadGate> gate;     // holds reads at or past gateFrom while shut
  std::int64_t gateFrom = INT64_MAX;
  int clones = 0;

 private:
  ~MemoryStream() override = default;
  std::shared_ptr<const std::string> m_bytes;
  std::int64_t m_position = 0;
  std::atomic<ULONG> m_references{1};
};

}  // namespace sound_test
