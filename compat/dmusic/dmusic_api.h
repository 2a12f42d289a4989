// The DirectMusic and DirectSound 3D subset the game's sound code calls: COM creation of the
// loader and the performance, segments read from WAVE files or from a stream, segment states,
// audio paths with their volume, and the listener and 3D-buffer objects of a path. Everything
// plays through one software mixer on an SDL audio device (mixer.h).
#pragma once

#include "compat/dmusic/istream.h"
#include "compat/win32/com.h"
#include "compat/win32/win_types.h"

using MUSIC_TIME = LONG;        // music time: 768 ticks to a quarter note, 120 beats a minute
using REFERENCE_TIME = LONGLONG;  // 100 ns units

// Results. Values in facility 0x878; the game compares only by name.
constexpr HRESULT DMUS_E_NO_MASTER_CLOCK = MAKE_HRESULT(1, 0x878, 0x0133);
constexpr HRESULT DMUS_E_NOT_INIT = MAKE_HRESULT(1, 0x878, 0x0132);
constexpr HRESULT DMUS_E_LOADER_FAILEDOPEN = MAKE_HRESULT(1, 0x878, 0x0170);
constexpr HRESULT DMUS_E_LOADER_FORMATNOTSUPPORTED = MAKE_HRESULT(1, 0x878, 0x0171);
constexpr HRESULT DMUS_E_UNSUPPORTED_STREAM = MAKE_HRESULT(1, 0x878, 0x0172);
constexpr HRESULT DMUS_E_AUDIO_DEVICE = MAKE_HRESULT(1, 0x878, 0x0173);
constexpr HRESULT DMUS_E_ALREADY_INITED = MAKE_HRESULT(1, 0x878, 0x0174);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);

// Audio path types, performance set-up and play flags.
constexpr DWORD DMUS_APATH_SHARED_STEREOPLUSREVERB = 1;
constexpr DWORD DMUS_APATH_DYNAMIC_3D = 6;
constexpr DWORD DMUS_APATH_DYNAMIC_MONO = 7;
constexpr DWORD DMUS_APATH_DYNAMIC_STEREO = 8;
constexpr DWORD DMUS_AUDIOF_ALL = 0x3F;
constexpr DWORD DMUS_SEGF_SECONDARY = 0x80;
constexpr DWORD DMUS_PCHANNEL_ALL = 0xFFFFFFFBu;
constexpr DWORD DMUS_SEG_REPEAT_INFINITE = 0xFFFFFFFFu;
constexpr DWORD DMUS_SEG_ALLTRACKS = 0x80000000u;

// Stages of an audio path for GetObjectInPath.
constexpr DWORD DMUS_PATH_BUFFER = 0x6000;
constexpr DWORD DMUS_PATH_PRIMARY_BUFFER = 0x8000;

// Object description validity bits.
constexpr DWORD DMUS_OBJ_OBJECT = 0x1;
constexpr DWORD DMUS_OBJ_CLASS = 0x2;
constexpr DWORD DMUS_OBJ_NAME = 0x4;
constexpr DWORD DMUS_OBJ_FILENAME = 0x10;
constexpr DWORD DMUS_OBJ_FULLPATH = 0x20;
constexpr DWORD DMUS_OBJ_STREAM = 0x10000;

// DirectSound 3D.
constexpr DWORD DS3D_IMMEDIATE = 0;
constexpr DWORD DS3D_DEFERRED = 1;
constexpr DWORD DS3DMODE_NORMAL = 0;
constexpr DWORD DS3DMODE_HEADRELATIVE = 1;
constexpr DWORD DS3DMODE_DISABLE = 2;

// The sound objects' own three-float vector (the graphics layer has its own vector type, and a
// file may include both).
struct DS3DVECTOR {
  float x;
  float y;
  float z;
};

struct DS3DLISTENER {
  DWORD dwSize;
  DS3DVECTOR vPosition;
  DS3DVECTOR vVelocity;
  DS3DVECTOR vOrientFront;
  DS3DVECTOR vOrientTop;
  float flDistanceFactor;
  float flRolloffFactor;
  float flDopplerFactor;
};
using LPCDS3DLISTENER = const DS3DLISTENER*;

struct DS3DBUFFER {
  DWORD dwSize;
  DS3DVECTOR vPosition;
  DS3DVECTOR vVelocity;
  DWORD dwInsideConeAngle;
  DWORD dwOutsideConeAngle;
  DS3DVECTOR vConeOrientation;
  LONG lConeOutsideVolume;
  float flMinDistance;
  float flMaxDistance;
  DWORD dwMode;
};
using LPCDS3DBUFFER = const DS3DBUFFER*;

struct DMUS_VERSION {
  DWORD dwVersionMS;
  DWORD dwVersionLS;
};

constexpr int DMUS_MAX_NAME = 64;
constexpr int DMUS_MAX_CATEGORY = 64;
constexpr int DMUS_MAX_FILENAME = MAX_PATH;

// Where an object comes from. The game describes its music by class and stream only; dwSize is
// the platform's 32-bit size (848) and is not checked against this layout, whose wide strings
// are wider here.
struct DMUS_OBJECTDESC {
  DWORD dwSize;
  DWORD dwValidData;
  GUID guidObject;
  GUID guidClass;
  FILETIME ftDate;
  DMUS_VERSION vVersion;
  WCHAR wszName[DMUS_MAX_NAME];
  WCHAR wszCategory[DMUS_MAX_CATEGORY];
  WCHAR wszFileName[DMUS_MAX_FILENAME];
  LONGLONG llMemLength;
  LPBYTE pbMemData;
  IStream* pStream;
};
using LPDMUS_OBJECTDESC = DMUS_OBJECTDESC*;

struct DMUS_AUDIOPARAMS;

// Objects the performance can be handed at set-up; the game passes none.
struct IDirectMusic : IUnknown {};
struct IDirectSound : IUnknown {};

struct IDirectSound3DListener : IUnknown {
  virtual HRESULT GetAllParameters(DS3DLISTENER* pListener) = 0;
  virtual HRESULT SetAllParameters(LPCDS3DLISTENER pcListener, DWORD dwApply) = 0;
};

struct IDirectSound3DBuffer : IUnknown {
  virtual HRESULT GetAllParameters(DS3DBUFFER* pDs3dBuffer) = 0;
  virtual HRESULT SetAllParameters(LPCDS3DBUFFER pcDs3dBuffer, DWORD dwApply) = 0;
};

struct IDirectMusicAudioPath : IUnknown {
  // The path's listener (stage DMUS_PATH_PRIMARY_BUFFER) or 3D buffer (DMUS_PATH_BUFFER).
  virtual HRESULT GetObjectInPath(DWORD dwPChannel, DWORD dwStage, DWORD dwBuffer, REFGUID guidObject,
                                  DWORD dwIndex, REFGUID iidInterface, void** ppObject) = 0;
  virtual HRESULT Activate(BOOL fActivate) = 0;
  // Volume in hundredths of a decibel (0 full, -9600 silent; values beyond are held to that
  // range), reached linearly in decibels over dwDuration milliseconds while play goes on. The
  // path keeps it for every later play on it.
  virtual HRESULT SetVolume(LONG lVolume, DWORD dwDuration) = 0;
};

struct IDirectMusicSegment : IUnknown {
  virtual HRESULT GetLength(MUSIC_TIME* pmtLength) = 0;
  // Informational here: a WAVE segment always ends with its sample data.
  virtual HRESULT SetLength(MUSIC_TIME mtLength) = 0;
  virtual HRESULT GetRepeats(DWORD* pdwRepeats) = 0;
  // 0 plays once; n plays n + 1 times without a gap; DMUS_SEG_REPEAT_INFINITE until stopped.
  virtual HRESULT SetRepeats(DWORD dwRepeats) = 0;
  virtual HRESULT SetParam(REFGUID rguidType, DWORD dwGroupBits, DWORD dwIndex, MUSIC_TIME mtTime, void* pParam) = 0;
};

struct IDirectMusicSegment8 : IDirectMusicSegment {
  virtual HRESULT Download(IUnknown* pAudioPath) = 0;
  virtual HRESULT Unload(IUnknown* pAudioPath) = 0;
};

struct IDirectMusicSegmentState : IUnknown {
  virtual HRESULT GetSegment(IDirectMusicSegment** ppSegment) = 0;
};
struct IDirectMusicSegmentState8 : IDirectMusicSegmentState {};

struct IDirectMusicPerformance8 : IUnknown {
  // Opens the audio device. Fails when no device can be opened; the performance then stays
  // unusable.
  virtual HRESULT InitAudio(IDirectMusic** ppDirectMusic, IDirectSound** ppDirectSound, HWND hWnd,
                            DWORD dwDefaultPathType, DWORD dwPChannelCount, DWORD dwFlags,
                            DMUS_AUDIOPARAMS* pParams) = 0;
  // Every play is an independent voice; secondary segments never stop one another. The voice
  // counts as playing from this call on.
  virtual HRESULT PlaySegmentEx(IUnknown* pSource, WCHAR* pwzSegmentName, IUnknown* pTransition, DWORD dwFlags,
                                LONGLONG i64StartTime, IDirectMusicSegmentState** ppSegmentState, IUnknown* pFrom,
                                IUnknown* pAudioPath) = 0;
  // Stops a segment state, every play of a segment, or everything on an audio path, at once.
  virtual HRESULT StopEx(IUnknown* pObjectToStop, LONGLONG i64StopTime, DWORD dwFlags) = 0;
  // Null segment and state: stops everything.
  virtual HRESULT Stop(IDirectMusicSegment* pSegment, IDirectMusicSegmentState* pSegmentState, MUSIC_TIME mtTime,
                       DWORD dwFlags) = 0;
  // S_OK while a play of the segment (or the given state) sounds, S_FALSE once it has ended or
  // was stopped; E_POINTER with neither; DMUS_E_NO_MASTER_CLOCK before InitAudio.
  virtual HRESULT IsPlaying(IDirectMusicSegment* pSegment, IDirectMusicSegmentState* pSegState) = 0;
  virtual HRESULT CloseDown() = 0;
  virtual HRESULT CreateStandardAudioPath(DWORD dwType, DWORD dwPChannelCount, BOOL fActivate,
                                          IDirectMusicAudioPath** ppNewPath) = 0;
  virtual HRESULT GetDefaultAudioPath(IDirectMusicAudioPath** ppAudioPath) = 0;
};

struct IDirectMusicLoader8 : IUnknown {
  // Loads an object from its description. Segments from a stream (DMUS_OBJ_STREAM) read a PCM
  // WAVE image: a RIFF header, then the samples, pulled on demand while they play.
  virtual HRESULT GetObject(LPDMUS_OBJECTDESC pDesc, REFIID riid, void** ppv) = 0;
  virtual HRESULT ClearCache(REFGUID rguidClass) = 0;
  // Loads a WAVE file (8 or 16 bit, any rate, mono or stereo, PCM or ADPCM) as a segment. The
  // name is a Windows-style path relative to the working directory. MIDI files are refused.
  virtual HRESULT LoadObjectFromFile(REFGUID rguidClassID, REFIID iidInterfaceID, WCHAR* pwzFilePath,
                                     void** ppObject) = 0;
};

extern const CLSID CLSID_DirectMusicLoader;
extern const CLSID CLSID_DirectMusicPerformance;
extern const CLSID CLSID_DirectMusicSegment;
extern const GUID GUID_DirectMusicAllTypes;
extern const GUID GUID_All_Objects;
extern const GUID GUID_StandardMIDIFile;
extern const IID IID_IDirectMusicLoader8;
extern const IID IID_IDirectMusicPerformance8;
extern const IID IID_IDirectMusicSegment;
extern const IID IID_IDirectMusicSegment8;
extern const IID IID_IDirectMusicSegmentState;
extern const IID IID_IDirectMusicSegmentState8;
extern const IID IID_IDirectMusicAudioPath;
extern const IID IID_IDirectMusicAudioPath8;
extern const IID IID_IDirectSound3DListener;
extern const IID IID_IDirectSound3DBuffer;
