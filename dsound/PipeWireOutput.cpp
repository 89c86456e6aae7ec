// The PipeWire daemon, natively: one pw_stream playing 44100 Hz 16-bit
// stereo, served by a pw_thread_loop.
//
// PipeWire pulls a graph cycle at a time, and the stream hands it exactly
// what the bus mixes for that cycle. Nothing handed over is ever taken back,
// and the stream takes it into the graph in the same cycle (a real-time
// process runs only when nothing is queued), so it is committed as it goes
// out, as the libpulse output counts what the server can no longer let go
// of: the play cursors and their events follow it. A title's stop event thus
// comes while the cycle holding its end plays, and a title started on it
// follows in the next cycle; heard by the stream's timing instead, the event
// came a cycle later, after the next cycle had gone out silent. A stopped
// voice stops mixing at once and the frames it mixed play out, so a resume
// continues right after the last frame that went out. Start and Stop reach
// the sink with the next cycle: within 12 ms at 512 frames, plus the
// device's own delay. A stream with nothing to play for a second goes
// inactive, so the graph can idle and the sink suspend; a device's change
// wakes it.
//
// Threads. process runs on the context's data thread (PW_STREAM_FLAG_RT_PROCESS),
// at real-time priority where the system allows it (client-rt.conf): mixing
// keeps up on a busy machine, and each cycle is filled as the graph asks for
// it, where a hop to the loop thread would queue a cycle more. The bus is made
// for such a thread: no allocation, only its own short locks. The data thread
// mixes and hears, and alone owns the idle count; the loop thread handles
// the daemon's events, the wake-up and going idle.
//
// Locks, in this order: pw_thread_loop lock (held by the loop thread while it
// dispatches, and by Open and the destructor) -> MixBus lock -> Mixer lock.
// The data thread takes no loop lock. The bus's wake function runs with the
// bus's wakeMutex_ held, and the data thread asks for idling in real time:
// both only signal a loop event (an eventfd write), which never blocks.
//
// pw_init is called once per process and pw_deinit never: pw_deinit tears
// down what all the process's contexts share (plugins, the log), and where the
// library does not count the calls it does so under any context still alive,
// another output opening or a library that speaks PipeWire itself. The
// process's end frees it all the same.
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>

#include "dsound/detail/Outputs.h"

namespace dsound::detail {
namespace {

constexpr std::uint32_t kPwFrameBytes = kOutputChannels * sizeof(std::int16_t);
// One graph cycle: what is queued ahead, so the latency of Start and Stop,
// and the silence before a title started on the stop event of the one before.
// At 1024 frames Start and Stop took over 30 ms; each halving doubles the
// wake-ups of player and server.
constexpr std::uint32_t kPwCycleFrames = 512;
constexpr const char* kPwNodeLatency = "512/44100";  // kPwCycleFrames at the output's rate
constexpr std::int64_t kPwOpenTimeoutNsec = 3 * SPA_NSEC_PER_SEC;
constexpr std::uint64_t kPwIdleFrames = kOutputRate;  // a second

void InitPipeWire() {
  static const bool initialised = (pw_init(nullptr, nullptr), true);
  (void)initialised;
}

class PipeWireOutput final : public DeviceOutput {
 public:
  ~PipeWireOutput() override;
  // Caller thread: false when the daemon does not answer within a few
  // seconds or the stream cannot be set up.
  bool Open();
  bool IsRunning() const override { return !lost_.load(); }

 private:
  // Loop thread, with the loop's lock.
  static void OnCoreError(void* self, std::uint32_t id, int seq, int res, const char* message);
  static void OnStateChanged(void* self, pw_stream_state old, pw_stream_state state,
                             const char* error);
  static void OnWake(void* self, std::uint64_t count);
  static void OnIdle(void* self, std::uint64_t count);
  // Data thread.
  static void OnProcess(void* self);

  bool ConnectStream();
  bool WaitForStream();
  bool AddEvents();
  void SetActive(bool active);
  void Process();
  std::uint32_t Fill();
  void NoteIdle(bool idle, std::uint32_t frames);
  void Lose();

  std::atomic<bool> lost_{false};  // any thread
  // Set up in Open, under the loop's lock once the loop runs.
  pw_thread_loop* loop_ = nullptr;
  bool started_ = false;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  pw_stream* stream_ = nullptr;
  spa_hook coreListener_{};
  spa_hook streamListener_{};
  spa_source* wake_ = nullptr;
  spa_source* idle_ = nullptr;
  // The loop thread's.
  bool ready_ = false;  // the stream reached the daemon
  bool active_ = true;
  // The data thread's.
  std::uint64_t idleFrames_ = 0;  // mixed while nothing played
};

class PwLoopLock {
 public:
  explicit PwLoopLock(pw_thread_loop* loop) : loop_(loop) { pw_thread_loop_lock(loop_); }
  ~PwLoopLock() { pw_thread_loop_unlock(loop_); }
  PwLoopLock(const PwLoopLock&) = delete;
  PwLoopLock& operator=(const PwLoopLock&) = delete;

 private:
  pw_thread_loop* loop_;
};

pw_core_events PwCoreEvents(decltype(pw_core_events::error) error) {
  pw_core_events events{};
  events.version = PW_VERSION_CORE_EVENTS;
  events.error = error;
  return events;
}

pw_stream_events PwStreamEvents(decltype(pw_stream_events::state_changed) stateChanged,
                                decltype(pw_stream_events::process) process) {
  pw_stream_events events{};
  events.version = PW_VERSION_STREAM_EVENTS;
  events.state_changed = stateChanged;
  events.process = process;
  return events;
}

bool PipeWireOutput::Open() {
  InitPipeWire();
  loop_ = pw_thread_loop_new("sonelka-pipewire", nullptr);
  if (!loop_) return false;
  // client-rt.conf: the data thread, where process runs, at real-time priority.
  context_ = pw_context_new(
      pw_thread_loop_get_loop(loop_),
      pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", PW_KEY_APP_NAME, "Sonelka", nullptr),
      0);
  if (!context_ || pw_thread_loop_start(loop_) < 0) return false;
  started_ = true;
  PwLoopLock lock(loop_);
  // Null at once when nothing listens on the socket; a daemon that listens
  // but does not answer is caught by the wait for the stream.
  core_ = pw_context_connect(context_, nullptr, 0);
  if (!core_) return false;
  static const pw_core_events coreEvents = PwCoreEvents(&OnCoreError);
  pw_core_add_listener(core_, &coreListener_, &coreEvents, this);
  // The events exist before the stream does: the data thread signals one.
  if (!AddEvents() || !ConnectStream() || !WaitForStream()) return false;
  bus_->SetWake(
      [loop = pw_thread_loop_get_loop(loop_), wake = wake_] { pw_loop_signal_event(loop, wake); });
  return true;
}

bool PipeWireOutput::AddEvents() {
  pw_loop* loop = pw_thread_loop_get_loop(loop_);
  wake_ = pw_loop_add_event(loop, &OnWake, this);
  idle_ = pw_loop_add_event(loop, &OnIdle, this);
  return wake_ && idle_;
}

bool PipeWireOutput::ConnectStream() {
  stream_ = pw_stream_new(
      core_, "Sonelka",
      pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
                        PW_KEY_MEDIA_ROLE, "Music", PW_KEY_NODE_NAME, "Sonelka", PW_KEY_APP_NAME,
                        "Sonelka", PW_KEY_NODE_LATENCY, kPwNodeLatency, nullptr));
  if (!stream_) return false;
  static const pw_stream_events streamEvents = PwStreamEvents(&OnStateChanged, &OnProcess);
  pw_stream_add_listener(stream_, &streamListener_, &streamEvents, this);
  std::uint8_t storage[512];
  spa_pod_builder builder{};
  spa_pod_builder_init(&builder, storage, sizeof storage);
  spa_audio_info_raw info{};
  info.format = SPA_AUDIO_FORMAT_S16_LE;
  info.rate = kOutputRate;
  info.channels = kOutputChannels;
  info.position[0] = SPA_AUDIO_CHANNEL_FL;
  info.position[1] = SPA_AUDIO_CHANNEL_FR;
  const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
  // MAP_BUFFERS: the mixer writes straight into the shared buffers.
  const auto flags = static_cast<pw_stream_flags>(
      PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
  return params[0] &&
         pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) >= 0;
}

// With the loop's lock: until the daemon has taken the stream, or fails, or
// the time is up.
bool PipeWireOutput::WaitForStream() {
  timespec deadline{};
  pw_thread_loop_get_time(loop_, &deadline, kPwOpenTimeoutNsec);
  while (!ready_) {
    if (lost_.load()) return false;
    if (pw_thread_loop_timed_wait_full(loop_, &deadline) != 0) return false;
  }
  return !lost_.load();
}

PipeWireOutput::~PipeWireOutput() {
  bus_->SetWake(nullptr);  // no device signals the wake-up any more
  if (!loop_) return;
  if (started_) {
    PwLoopLock lock(loop_);
    pw_loop* loop = pw_thread_loop_get_loop(loop_);
    if (stream_) {
      // Its listener goes first: the disconnect is no loss.
      spa_hook_remove(&streamListener_);
      pw_stream_destroy(stream_);  // the data thread has left process
    }
    if (wake_) pw_loop_destroy_source(loop, wake_);
    if (idle_) pw_loop_destroy_source(loop, idle_);
    if (core_) {
      spa_hook_remove(&coreListener_);
      pw_core_disconnect(core_);
    }
  }
  if (started_) pw_thread_loop_stop(loop_);
  if (context_) pw_context_destroy(context_);
  pw_thread_loop_destroy(loop_);
}

void PipeWireOutput::OnCoreError(void* self, std::uint32_t id, int, int res, const char*) {
  auto& o = *static_cast<PipeWireOutput*>(self);
  // EPIPE on the core: the connection to the daemon is gone. Other errors
  // that concern the stream reach it as its error state.
  if (id == PW_ID_CORE && res == -EPIPE) o.Lose();
  pw_thread_loop_signal(o.loop_, false);  // Open may be waiting
}

void PipeWireOutput::OnStateChanged(void* self, pw_stream_state old, pw_stream_state state,
                                    const char*) {
  auto& o = *static_cast<PipeWireOutput*>(self);
  if (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING) o.ready_ = true;
  const bool dropped = state == PW_STREAM_STATE_UNCONNECTED && old != state;
  if (state == PW_STREAM_STATE_ERROR || dropped) o.Lose();
  pw_thread_loop_signal(o.loop_, false);
}

void PipeWireOutput::OnWake(void* self, std::uint64_t) {
  auto& o = *static_cast<PipeWireOutput*>(self);
  try {
    o.bus_->TakePoke();
    if (!o.active_ && o.bus_->IsActive()) o.SetActive(true);
  } catch (...) {
    o.lost_.store(true);
  }
}

// The data thread saw a second of nothing to play. A device may have started
// since: what it asks for now wins, and a later start wakes the stream again.
void PipeWireOutput::OnIdle(void* self, std::uint64_t) {
  auto& o = *static_cast<PipeWireOutput*>(self);
  try {
    if (o.active_ && !o.bus_->IsActive()) o.SetActive(false);
  } catch (...) {
    o.lost_.store(true);
  }
}

void PipeWireOutput::SetActive(bool active) {
  if (lost_.load()) return;
  active_ = active;
  pw_stream_set_active(stream_, active);
}

void PipeWireOutput::OnProcess(void* self) {
  auto& o = *static_cast<PipeWireOutput*>(self);
  try {
    o.Process();
  } catch (...) {
    o.lost_.store(true);
  }
}

void PipeWireOutput::Process() {
  const bool idle = !bus_->IsActive();
  NoteIdle(idle, Fill());
}

// Mixes what the graph asks for into the next buffer and queues it, heard
// with that; returns the frames.
std::uint32_t PipeWireOutput::Fill() {
  pw_buffer* buffer = pw_stream_dequeue_buffer(stream_);
  if (!buffer) return 0;
  spa_data& data = buffer->buffer->datas[0];
  // Without a request, one cycle: a full buffer would queue far more than
  // the graph takes, and delay Start and Stop by as much.
  const std::uint64_t wanted = buffer->requested != 0 ? buffer->requested : kPwCycleFrames;
  const auto frames = data.data ? static_cast<std::uint32_t>(
                                      std::min<std::uint64_t>(wanted, data.maxsize / kPwFrameBytes))
                                : 0;
  if (frames > 0) bus_->Render(static_cast<std::int16_t*>(data.data), frames);
  data.chunk->offset = 0;
  data.chunk->stride = kPwFrameBytes;
  data.chunk->size = frames * kPwFrameBytes;
  buffer->size = frames;  // the stream's time counts what is queued in these
  pw_stream_queue_buffer(stream_, buffer);
  return frames;
}

// After each second with nothing to play, asks the loop thread to idle.
void PipeWireOutput::NoteIdle(bool idle, std::uint32_t frames) {
  if (!idle) {
    idleFrames_ = 0;
    return;
  }
  const std::uint64_t before = idleFrames_ / kPwIdleFrames;
  idleFrames_ += frames;
  if (idleFrames_ / kPwIdleFrames != before) {
    pw_loop_signal_event(pw_thread_loop_get_loop(loop_), idle_);
  }
}

// Loop thread: once, every device on the bus stops for good.
void PipeWireOutput::Lose() {
  if (lost_.exchange(true)) return;
  try {
    bus_->Lose();
  } catch (...) {
    // Never past a callback: the output is lost all the same.
  }
}

}  // namespace

std::unique_ptr<DeviceOutput> OpenPipeWireOutput() {
  auto output = std::make_unique<PipeWireOutput>();
  if (!output->Open()) return nullptr;
  return output;
}

}  // namespace dsound::detail
