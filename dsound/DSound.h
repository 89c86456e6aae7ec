#pragma once
// The DirectSound binding: the interfaces, records, constants and result codes
// the program uses, as our own C++ types. The device behind them is our
// software mixer (dsound/ internals), feeding an output (dsound/Output.h).
//
// Threads. The program calls every interface from its main thread; the
// binding allows calls from any thread. The mixer runs on the output's
// thread: SDL's callback thread, the pa_threaded_mainloop thread of the
// libpulse output, the data thread of the PipeWire output (its pw_thread_loop
// thread handles the daemon's events, the wake-up and idling), or the test's
// thread in ManualOutput::Advance. It advances the play cursors, copies and
// scales samples, and signals the notification events; it never allocates and
// never waits on anything but the locks below.
//
// Locks, always taken in this order, the one order for the whole binding:
//   output hub's opening lock  ->  libpulse loop lock or pw_thread_loop lock
//   manual output's lock, libpulse loop lock  ->  MixBus lock  ->  Mixer lock
//   a buffer's caller lock (its Lock/Unlock window)  ->  Mixer lock
// The opening lock is held while a device output opens or closes, which
// takes that output's loop lock; the PipeWire data thread takes no loop lock.
// MixBus: the devices attached to an output. Mixer: one device's voices,
// their samples, cursors and notification lists. The output hub's lock, the
// bus's wake-up lock and the device wrapper's lock are leaves: nothing else is
// taken under them (a wake-up only writes an eventfd). Nothing is taken under
// a Mixer lock; events are signalled under it (an eventfd write never
// blocks).
#include <cstdint>
#include <string>

#include "platform/WinTypes.h"

// ---- result codes -------------------------------------------------------
constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001);
constexpr HRESULT DSERR_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT DSERR_GENERIC = static_cast<HRESULT>(0x80004005);
constexpr HRESULT DSERR_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
constexpr HRESULT DSERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057);
constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x8878000A);
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001E);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078);
constexpr HRESULT DSERR_ALREADYINITIALIZED = static_cast<HRESULT>(0x88780082);
constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096);
constexpr HRESULT DSERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x887800A0);
constexpr HRESULT DSERR_UNINITIALIZED = static_cast<HRESULT>(0x887800AA);

// ---- constants ----------------------------------------------------------
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;

constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr DWORD DSBCAPS_STATIC = 0x2;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x100;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x8000;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x10000;

constexpr DWORD DSBPLAY_LOOPING = 0x1;
constexpr DWORD DSBSTATUS_PLAYING = 0x1;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x2;
constexpr DWORD DSBSTATUS_LOOPING = 0x4;
constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x1;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;
constexpr DWORD DSBPN_OFFSETSTOP = 0xFFFFFFFF;

constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBVOLUME_MIN = -10000;

// The byte PCM silence is made of in a buffer of this format: 8-bit samples
// are unsigned, with silence in the middle; wider ones are signed.
constexpr std::uint8_t SilenceByte(const WAVEFORMATEX& format) {
  return format.wBitsPerSample == 8 ? 0x80 : 0;
}

// {B0210783-89CD-11D0-AF08-00A0C925CD16}
constexpr GUID IID_IDirectSoundNotify = {
    0xB0210783, 0x89CD, 0x11D0, {0xAF, 0x08, 0x00, 0xA0, 0xC9, 0x25, 0xCD, 0x16}};

// ---- records ------------------------------------------------------------
struct DSBUFFERDESC {
  DWORD dwSize;  // callers set 20
  DWORD dwFlags;
  DWORD dwBufferBytes;  // 0 for the primary buffer
  DWORD dwReserved;
  WAVEFORMATEX* lpwfxFormat;  // null for the primary buffer; read at creation only
};

struct DSBCAPS {
  DWORD dwSize;  // callers set 20
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwUnlockTransferRate;
  DWORD dwPlayCpuOverhead;
};

struct DSBPOSITIONNOTIFY {
  DWORD dwOffset;  // byte offset, or DSBPN_OFFSETSTOP
  HANDLE hEventNotify;
};

// ---- interfaces ---------------------------------------------------------
// Reference counted as COM objects are: the creator holds one reference;
// Release drops it and frees the object at zero.
struct IUnknown {
  virtual HRESULT QueryInterface(const GUID& iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

struct IDirectSoundBuffer : IUnknown {
  virtual HRESULT GetCaps(DSBCAPS* caps) = 0;
  virtual HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) = 0;
  virtual HRESULT GetStatus(DWORD* status) = 0;
  virtual HRESULT GetVolume(LONG* volume) = 0;
  virtual HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2,
                       DWORD* bytes2, DWORD flags) = 0;
  virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  virtual HRESULT SetCurrentPosition(DWORD position) = 0;
  virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
  virtual HRESULT SetVolume(LONG volume) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) = 0;
  virtual HRESULT Restore() = 0;
};

struct IDirectSoundNotify : IUnknown {
  // Only while the buffer is stopped (else DSERR_INVALIDCALL). A count of 0
  // clears the positions. The device keeps its own copy of the handles.
  virtual HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) = 0;
};

struct IDirectSound : IUnknown {
  virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                    IUnknown* outer) = 0;
  // window: the caller's window (non-null); level DSSCL_NORMAL up to 4.
  // Setting the primary buffer's format needs DSSCL_PRIORITY or above.
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
};

// device: null for the default device. On failure *ds stays null.
HRESULT DirectSoundCreate(const GUID* device, IDirectSound** ds, IUnknown* outer);

// ---- result texts -------------------------------------------------------
// The English sentence for a result code (UTF-8).
std::string DSoundErrorText(HRESULT result);
// "context: text" — the one way a failure message is composed.
std::string FormatDSError(const std::string& context, HRESULT result);
