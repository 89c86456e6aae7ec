// The desktop's sound server through libpulse: PulseAudio, or PipeWire's
// PulseAudio server. One playback stream at 44100 Hz 16-bit stereo, served
// by a pa_threaded_mainloop thread, which is the mixer thread.
//
// The stream keeps about half a second queued against dropouts, yet Start,
// Stop and a new title are heard at once: every change a device makes pokes
// the loop, which takes back everything queued past the point the server can
// still let go of and writes it anew over the old (absolute seeks). That
// point is what this output counts as heard: the play cursors follow it, so a
// paused title resumes exactly after the last frame that went out.
//
// Where that point lies depends on the sink. A sink that rewinds (PulseAudio's
// ALSA sinks, its null sink by default) takes back what it has read ahead
// when a write lands there ("rewind due to rewrite"): the point is just after
// what it plays now. A sink that cannot (PipeWire's server, a null sink with
// norewinds=1, network and Bluetooth sinks) plays whatever it has read: the
// point must lie at or after wherever it reads once the rewrite arrives, or
// frames are lost (a new title) or repeated (a resume). It reads ahead of what
// it plays by up to its own latency in one block, so the point is where the
// sink plays, plus its whole latency, plus the time the rewrite takes to
// arrive. A stream with nothing to play for a second is corked, so the server
// can idle and the sink suspend.
#include <pulse/pulseaudio.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "dsound/detail/Outputs.h"

namespace dsound::detail {
namespace {

constexpr std::size_t kPulseFrameBytes = kOutputChannels * sizeof(std::int16_t);
constexpr std::size_t FramesIn(pa_usec_t usec) { return usec * kOutputRate / PA_USEC_PER_SEC; }
constexpr pa_usec_t UsecOf(std::uint64_t frames) { return frames * PA_USEC_PER_SEC / kOutputRate; }

// Queued ahead of the server's read index: the dropout headroom. A deep
// queue costs no latency, as every change rewrites it; a quarter second
// still ran dry with both cores loaded. It is topped up once it lacks a
// chunk, at a tick: what is left then, at least the queue minus a chunk and
// a tick (here more than a third of a second), is the headroom.
constexpr std::size_t kQueueFrames = FramesIn(750 * PA_USEC_PER_MSEC);
// What the sink keeps for itself: the server takes the queue minus two of
// the steps it asks for data in (PulseAudio as PipeWire's server). A larger
// sink buffer costs the server fewer wake-ups, but the sink then reads ahead
// in larger blocks, and every rewrite must leave it that much more. PipeWire
// runs its whole graph at that size, one quantum.
constexpr std::size_t kPulseSinkFrames = FramesIn(20 * PA_USEC_PER_MSEC);
constexpr std::size_t kPipeWireSinkFrames = 1024;
constexpr std::size_t StepFrames(std::size_t sink) { return (kQueueFrames - sink) / 2; }
// Topped up in writes at least this large: fewer writes, less CPU. Each
// write wakes two of the server's threads: at 4096 frames, writes were a
// sixth of its wake-ups.
constexpr std::size_t kChunkFrames = 8192;
// A rewrite sends this much first, so that it arrives before the server has
// read on much further than the estimate it starts from.
constexpr std::size_t kFirstRewriteFrames = 1024;
// A write that takes back queued sound starts this far after the read index
// (as the loop last knew it), for the time the write takes to arrive.
constexpr std::size_t kMarginFrames = FramesIn(10 * PA_USEC_PER_MSEC);
// The same on a sink that rewinds, where the write's way to the sink's
// thread is all it covers: the sink renders nothing new meanwhile that it
// could not take back.
constexpr std::size_t kRewindMarginFrames = FramesIn(5 * PA_USEC_PER_MSEC);
// The loop wakes where a play cursor signals next (half a title's buffer
// played, its end), so notifications come on time, and otherwise as often as
// the queue takes a chunk: a tick every few milliseconds cost the client a
// hundred wake-ups a second.
constexpr pa_usec_t kTopUpUsec = 200 * PA_USEC_PER_MSEC;
static_assert(kChunkFrames * PA_USEC_PER_SEC / kOutputRate < kTopUpUsec);
constexpr pa_usec_t kMinTickUsec = PA_USEC_PER_MSEC;
constexpr pa_usec_t kIdleUsec = PA_USEC_PER_SEC;
constexpr pa_usec_t kConnectUsec = 3 * PA_USEC_PER_SEC;

class PulseOutput final : public DeviceOutput {
 public:
  ~PulseOutput() override;
  // Caller thread: false when no server answers or it refuses the stream.
  bool Open();
  bool IsRunning() const override { return !lost_.load(); }

 private:
  // Loop thread, with the loop's lock (libpulse callbacks).
  static void OnState(void* self);
  static void OnTimeout(pa_mainloop_api*, pa_time_event*, const timeval*, void* self);
  static void OnTick(pa_mainloop_api*, pa_time_event*, const timeval*, void* self);
  static void OnWake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self);
  static void OnServerInfo(pa_context*, const pa_server_info* info, void* self);
  static void OnSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self);
  static void OnModuleInfo(pa_context*, const pa_module_info* info, int eol, void* self);
  static void OnTiming(pa_stream*, int success, void* self);
  void AskForTiming();
  bool WaitUntil(bool (*ready)(PulseOutput&));
  bool ConnectStream();
  bool AskAboutTheSink();
  void NoteSinkLatency(pa_usec_t usec);
  void ServiceAndArm(bool poked);
  void Service(bool poked);
  void ArmTick();
  void HearUpTo(std::uint64_t committed);
  std::uint64_t ReadIndex() const;
  std::uint64_t Committed(std::uint64_t read) const;
  std::size_t QueueFrames() const;
  std::uint64_t Margin() const;
  void Write(std::size_t frames);
  void Cork(bool cork);
  void Lose();

  std::atomic<bool> lost_{false};  // any thread
  // Set up in Open under the loop's lock, then the loop thread's.
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  int wakeFd_ = -1;
  pa_io_event* wake_ = nullptr;
  pa_time_event* tick_ = nullptr;
  bool timedOut_ = false;
  bool pipeWire_ = false;
  bool infoDone_ = false;
  bool sinkInfoDone_ = false;
  bool moduleInfoDone_ = false;
  // The sink takes back what it read ahead when a write lands there.
  bool sinkRewinds_ = false;
  std::uint32_t sinkModule_ = PA_INVALID_INDEX;
  // The most the sink has been seen or configured to read ahead of what it
  // plays.
  std::uint64_t sinkReadAhead_ = 0;
  // The loop thread's, in frames since the stream began: everything before
  // heard_ is committed, everything up to written_ is queued.
  std::uint64_t heard_ = 0;
  std::uint64_t written_ = 0;
  bool corked_ = true;
  bool asking_ = false;      // a timing report is on its way; a rewrite waits for it
  pa_usec_t idleSince_ = 0;  // 0: not idle
  std::vector<std::int16_t> scratch_;
};

// libpulse's loop lock, held for a scope.
class PulseLoopLock {
 public:
  explicit PulseLoopLock(pa_threaded_mainloop* loop) : loop_(loop) {
    pa_threaded_mainloop_lock(loop_);
  }
  ~PulseLoopLock() { pa_threaded_mainloop_unlock(loop_); }
  PulseLoopLock(const PulseLoopLock&) = delete;
  PulseLoopLock& operator=(const PulseLoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

bool PulseOutput::Open() {
  loop_ = pa_threaded_mainloop_new();
  if (!loop_) return false;
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  context_ = pa_context_new(api, "Sonelka");
  if (!context_) return false;
  pa_context_set_state_callback(
      context_, [](pa_context*, void* self) { OnState(self); }, this);
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
  if (pa_threaded_mainloop_start(loop_) < 0) return false;
  PulseLoopLock lock(loop_);
  pa_time_event* timeout =
      pa_context_rttime_new(context_, pa_rtclock_now() + kConnectUsec, OnTimeout, this);
  bool opened = WaitUntil([](PulseOutput& o) {
                  return pa_context_get_state(o.context_) == PA_CONTEXT_READY;
                }) &&
                ConnectStream();
  if (timeout) api->time_free(timeout);
  if (!opened) return false;
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) return false;
  wake_ = api->io_new(api, wakeFd_, PA_IO_EVENT_INPUT, OnWake, this);
  tick_ = pa_context_rttime_new(context_, PA_USEC_INVALID, OnTick, this);
  if (!wake_ || !tick_) return false;
  scratch_.resize((kQueueFrames + kMarginFrames + kChunkFrames) * kOutputChannels);
  bus_->SetWake([fd = wakeFd_] {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);  // full: a wake-up is pending
  });
  return true;
}

// With the loop's lock; the state and timeout callbacks signal.
bool PulseOutput::WaitUntil(bool (*ready)(PulseOutput&)) {
  while (!ready(*this)) {
    if (timedOut_ || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) return false;
    if (stream_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) return false;
    pa_threaded_mainloop_wait(loop_);
  }
  return true;
}

bool PulseOutput::ConnectStream() {
  pa_operation* info = pa_context_get_server_info(context_, OnServerInfo, this);
  if (!info) return false;
  pa_operation_unref(info);
  if (!WaitUntil([](PulseOutput& o) { return o.infoDone_; })) return false;
  const pa_sample_spec spec{PA_SAMPLE_S16LE, kOutputRate, kOutputChannels};
  stream_ = pa_stream_new(context_, "Sonelka", &spec, nullptr);
  if (!stream_) return false;
  pa_stream_set_state_callback(
      stream_, [](pa_stream*, void* self) { OnState(self); }, this);
  const std::size_t sink = pipeWire_ ? kPipeWireSinkFrames : kPulseSinkFrames;
  const std::size_t step = StepFrames(sink);
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(kQueueFrames * kPulseFrameBytes);
  attr.prebuf = 0;  // plays on through a dropout: the stream's index stays its clock
  attr.minreq = static_cast<std::uint32_t>(step * kPulseFrameBytes);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  const auto flags =
      static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING |
                                     PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_NOT_MONOTONIC);
  if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0) {
    return false;
  }
  if (!WaitUntil(
          [](PulseOutput& o) { return pa_stream_get_state(o.stream_) == PA_STREAM_READY; })) {
    return false;
  }
  // What this stream asked of a PulseAudio sink; the sink may not go as
  // low. PipeWire's graph cycle is counted in the margin.
  if (!pipeWire_) sinkReadAhead_ = sink;
  return AskAboutTheSink();
}

// Its latency, and whether it rewinds. No call tells the latter: a sink
// whose latency follows its streams' (PA_SINK_DYNAMIC_LATENCY) rewinds on
// PulseAudio, unless it was loaded with norewinds=1, as virtual sinks of
// sound effect programs and tests are; a fixed-latency one is taken not to.
bool PulseOutput::AskAboutTheSink() {
  pa_operation* info = pa_context_get_sink_info_by_index(
      context_, pa_stream_get_device_index(stream_), OnSinkInfo, this);
  if (!info) return false;
  pa_operation_unref(info);
  if (!WaitUntil([](PulseOutput& o) { return o.sinkInfoDone_; })) return false;
  if (!sinkRewinds_ || sinkModule_ == PA_INVALID_INDEX) return true;
  pa_operation* module = pa_context_get_module_info(context_, sinkModule_, OnModuleInfo, this);
  if (!module) return false;
  pa_operation_unref(module);
  return WaitUntil([](PulseOutput& o) { return o.moduleInfoDone_; });
}

void PulseOutput::OnSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self) {
  auto& o = *static_cast<PulseOutput*>(self);
  if (info) {
    o.NoteSinkLatency(std::max(info->configured_latency, info->latency));
    o.sinkRewinds_ = !o.pipeWire_ && (info->flags & PA_SINK_DYNAMIC_LATENCY) != 0;
    o.sinkModule_ = info->owner_module;
  }
  if (eol != 0) {
    o.sinkInfoDone_ = true;
    pa_threaded_mainloop_signal(o.loop_, 0);
  }
}

void PulseOutput::OnModuleInfo(pa_context*, const pa_module_info* info, int eol, void* self) {
  auto& o = *static_cast<PulseOutput*>(self);
  if (info && info->argument &&
      std::string(info->argument).find("norewinds=1") != std::string::npos) {
    o.sinkRewinds_ = false;
  }
  if (eol != 0) {
    o.moduleInfoDone_ = true;
    pa_threaded_mainloop_signal(o.loop_, 0);
  }
}

void PulseOutput::NoteSinkLatency(pa_usec_t usec) {
  sinkReadAhead_ = std::max<std::uint64_t>(sinkReadAhead_, FramesIn(usec));
}

PulseOutput::~PulseOutput() {
  bus_->SetWake(nullptr);  // no device writes to the wake-up any more
  if (loop_) {
    {
      PulseLoopLock lock(loop_);
      pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
      if (tick_) api->time_free(tick_);
      if (wake_) api->io_free(wake_);
      if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
      }
      if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
      }
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
  }
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void PulseOutput::OnState(void* self) {
  auto& o = *static_cast<PulseOutput*>(self);
  pa_threaded_mainloop_signal(o.loop_, 0);
  if (!o.tick_) return;  // still opening: Open sees the state itself
  bool failed = !PA_CONTEXT_IS_GOOD(pa_context_get_state(o.context_)) ||
                !PA_STREAM_IS_GOOD(pa_stream_get_state(o.stream_));
  if (failed) o.Lose();
}

void PulseOutput::OnTimeout(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
  auto& o = *static_cast<PulseOutput*>(self);
  o.timedOut_ = true;
  pa_threaded_mainloop_signal(o.loop_, 0);
}

void PulseOutput::OnServerInfo(pa_context*, const pa_server_info* info, void* self) {
  auto& o = *static_cast<PulseOutput*>(self);
  o.pipeWire_ = info && info->server_name &&
                std::string(info->server_name).find("PipeWire") != std::string::npos;
  o.infoDone_ = true;
  pa_threaded_mainloop_signal(o.loop_, 0);
}

void PulseOutput::OnTick(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
  static_cast<PulseOutput*>(self)->ServiceAndArm(false);
}

void PulseOutput::OnWake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
  std::uint64_t count = 0;
  [[maybe_unused]] ssize_t n = ::read(fd, &count, sizeof count);
  auto& o = *static_cast<PulseOutput*>(self);
  if (o.bus_->TakePoke()) o.AskForTiming();
}

// A change is written once the server has said where it reads now: an
// estimate from an older report can be off by a sink's block.
void PulseOutput::AskForTiming() {
  if (asking_ || lost_.load()) return;
  pa_operation* op = pa_stream_update_timing_info(stream_, OnTiming, this);
  if (!op) return Lose();
  pa_operation_unref(op);
  asking_ = true;
}

void PulseOutput::OnTiming(pa_stream*, int, void* self) {
  auto& o = *static_cast<PulseOutput*>(self);
  o.asking_ = false;
  o.ServiceAndArm(true);
}

// How far after the estimated read index a rewrite must start to be sure
// the server has not read there yet: what the sink may still read ahead
// beyond what it had read at the report, the margin, twice the report's
// transport time (it is not known when on its way the index was taken), and
// on PipeWire a graph cycle, which takes its step at once.
std::uint64_t PulseOutput::Margin() const {
  const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
  const std::uint64_t cycle = pipeWire_ ? kPipeWireSinkFrames : 0;
  if (!timing) return kMarginFrames + cycle + sinkReadAhead_;
  const std::uint64_t readAhead =
      std::min<std::uint64_t>(FramesIn(timing->sink_usec), sinkReadAhead_);
  return kMarginFrames + cycle + FramesIn(2 * timing->transport_usec) + sinkReadAhead_ - readAhead;
}

// Where the server reads the stream now, from its last timing report.
std::uint64_t PulseOutput::ReadIndex() const {
  const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
  if (!timing || timing->read_index_corrupt || timing->read_index < 0) return heard_;
  std::uint64_t index = static_cast<std::uint64_t>(timing->read_index) / kPulseFrameBytes;
  if (timing->playing && !corked_) {
    index += FramesIn(pa_timeval_age(&timing->timestamp) + timing->transport_usec);
  }
  return index;
}

// The first frame a write may still replace, the frames before it counted as
// heard. A sink that cannot rewind: after what it may have read by the time
// the write arrives. One that rewinds takes back at most its configured
// latency, one block; by the time the write arrives it may have read up to
// two blocks past what it plays (it renders a block whenever less than one
// is left), or, just after its latency came down from its idle latency,
// still more that it read before: a block before the furthest of these.
std::uint64_t PulseOutput::Committed(std::uint64_t read) const {
  if (!sinkRewinds_) return read + Margin();
  const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
  pa_usec_t playedUsec = 0;
  if (!timing || pa_stream_get_time(stream_, &playedUsec) < 0) return read + Margin();
  const std::uint64_t block = FramesIn(timing->configured_sink_usec);
  const std::uint64_t held = FramesIn(timing->sink_usec);
  const std::uint64_t margin = kRewindMarginFrames + FramesIn(2 * timing->transport_usec);
  // Still holding what it read at an older, larger latency: it may read as
  // much again before the write arrives, and take back no more than a block.
  if (held > 2 * block) return std::max(heard_, read + held + margin);
  const std::uint64_t readTo = std::max(read, FramesIn(playedUsec) + 2 * block);
  return std::max(heard_, readTo - block + margin);
}

void PulseOutput::ServiceAndArm(bool poked) {
  Service(poked);
  ArmTick();
}

// Until the frame where a play cursor signals next, as it is committed at the
// pace of the clock; at the latest when the queue wants topping up.
void PulseOutput::ArmTick() {
  pa_usec_t at = PA_USEC_INVALID;
  if (!corked_ && !lost_.load()) {
    pa_usec_t delay = kTopUpUsec;
    const std::size_t toSignal = bus_->FramesToSignal();
    if (toSignal != kNoSignal) delay = std::clamp(UsecOf(toSignal), kMinTickUsec, delay);
    at = pa_rtclock_now() + delay;
  }
  pa_context_rttime_restart(context_, tick_, at);
}

// Hears what is committed, takes back what is queued after it when poked,
// tops the queue up, and corks after a second of nothing to play.
void PulseOutput::Service(bool poked) {
  if (lost_.load()) return;
  if (const pa_timing_info* timing = pa_stream_get_timing_info(stream_)) {
    NoteSinkLatency(timing->sink_usec);
  }
  const std::uint64_t read = ReadIndex();
  if (corked_) {
    // Nothing was queued when it corked: start afresh where the server stands.
    heard_ = written_ = read;
    poked = true;
  }
  HearUpTo(corked_ ? read : Committed(read));
  if (poked) {
    bus_->RollBack();
    written_ = heard_;
  }
  const bool active = bus_->IsActive();
  if (!active && !corked_) {
    const pa_usec_t now = pa_rtclock_now();
    if (idleSince_ == 0) idleSince_ = now;
    if (now - idleSince_ >= kIdleUsec) return Cork(true);
  }
  if (active) idleSince_ = 0;
  if (corked_ && !active) return;
  const std::uint64_t target = read + QueueFrames();
  if (target > written_ && (poked || corked_ || target - written_ >= kChunkFrames)) {
    if (poked) Write(std::min<std::size_t>(kFirstRewriteFrames, target - written_));
    if (target > written_ && !lost_.load()) Write(static_cast<std::size_t>(target - written_));
  }
  if (corked_) Cork(false);
}

void PulseOutput::HearUpTo(std::uint64_t committed) {
  if (committed > written_) {
    // The server ran dry: everything queued went out, then silence.
    bus_->Hear(static_cast<std::size_t>(written_ - heard_));
    heard_ = written_ = committed;
  } else if (committed > heard_) {
    bus_->Hear(static_cast<std::size_t>(committed - heard_));
    heard_ = committed;
  }
}

// Mixes `frames` frames and queues them at written_, over whatever was there.
void PulseOutput::Write(std::size_t frames) {
  const std::size_t room = scratch_.size() / kOutputChannels;
  while (frames > 0 && !lost_.load()) {
    const std::size_t n = std::min(frames, room);
    bus_->MixAhead(scratch_.data(), n, static_cast<std::size_t>(written_ - heard_));
    const auto offset = static_cast<std::int64_t>(written_ * kPulseFrameBytes);
    if (pa_stream_write(stream_, scratch_.data(), n * kPulseFrameBytes, nullptr, offset,
                        PA_SEEK_ABSOLUTE) < 0) {
      return Lose();
    }
    written_ += n;
    frames -= n;
  }
}

// What is kept queued ahead of the read index: the headroom, or more while
// a sink that rewinds still runs at a larger latency than this stream asked
// for (its idle latency, just after the stream starts): it reads that much
// at once, and silence it read past the queue's end is more than it can
// take back once its latency has come down.
std::size_t PulseOutput::QueueFrames() const {
  if (!sinkRewinds_) return kQueueFrames;
  const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
  // Before the stream has played, no report tells the sink's latency yet:
  // PulseAudio's sinks idle at up to two seconds.
  if (corked_ || !timing) return FramesIn(2 * PA_USEC_PER_SEC) + kChunkFrames;
  const std::size_t held = FramesIn(std::max(timing->sink_usec, timing->configured_sink_usec));
  return std::max(kQueueFrames, 2 * held + kChunkFrames);
}

void PulseOutput::Cork(bool cork) {
  corked_ = cork;
  idleSince_ = 0;
  pa_operation* op = pa_stream_cork(stream_, cork ? 1 : 0, nullptr, nullptr);
  if (!op) return Lose();
  pa_operation_unref(op);
}

void PulseOutput::Lose() {
  if (lost_.exchange(true)) return;
  pa_context_rttime_restart(context_, tick_, PA_USEC_INVALID);
  bus_->Lose();
}

}  // namespace

std::unique_ptr<DeviceOutput> OpenPulseOutput() {
  auto output = std::make_unique<PulseOutput>();
  if (!output->Open()) return nullptr;
  return output;
}

}  // namespace dsound::detail
