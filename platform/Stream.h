#pragma once
// Byte streams: the interface the wave reader reads through, a file stream
// over a POSIX descriptor, and a memory stream for tests.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class SeekOrigin { Beginning, Current, End };

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to count bytes; returns how many were read (fewer at the end,
  // 0 for count <= 0). Never reads past the end of the data.
  virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;
  // Returns the new position. A target before 0 leaves the position as it was.
  virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
  virtual std::int64_t Position() const = 0;
  virtual std::int64_t Size() const = 0;
};

// Opened for reading only, sharing the file with everybody. Raises
// EInOutError with the text "Datei <name> kann nicht geöffnet werden"
// followed by the system's reason when the file cannot be opened.
class TFileStream final : public TStream {
 public:
  explicit TFileStream(const std::string& fileName);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::int64_t Position() const override;
  std::int64_t Size() const override;

 private:
  int fd_;
  std::int64_t position_ = 0;
};

class TMemoryStream final : public TStream {
 public:
  explicit TMemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::int64_t Position() const override { return position_; }
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::int64_t position_ = 0;
};

}  // namespace platform
