#include "platform/serial_port.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

SerialOpen failure(const std::string& device, int error) {
  std::string reason;
  switch (error) {
    case EACCES:
    case EPERM:
      reason = "přístup odepřen, přidejte se do skupiny dialout a přihlaste se znovu";
      break;
    case EBUSY:
    case EWOULDBLOCK:
      reason = "port používá jiný program";
      break;
    case ENOENT:
    case ENODEV:
    case ENXIO:
      reason = "zařízení neexistuje";
      break;
    case ENOTTY:
      reason = "není sériový port";
      break;
    default:
      reason = std::strerror(error);
  }
  return {false, device + ": " + reason};
}

bool setLine(int fd) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return false;
  cfmakeraw(&settings);
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CRTSCTS | HUPCL);
  settings.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  if (cfsetispeed(&settings, B9600) != 0 || cfsetospeed(&settings, B9600) != 0) return false;
  return tcsetattr(fd, TCSANOW, &settings) == 0;
}

// Drivers that know no such setting refuse it, which changes nothing.
void askLowLatency(int fd) {
  serial_struct serial{};
  if (ioctl(fd, TIOCGSERIAL, &serial) != 0) return;
  serial.flags |= ASYNC_LOW_LATENCY;
  ioctl(fd, TIOCSSERIAL, &serial);
}

timespec toTimespec(std::int64_t ns) {
  if (ns < 0) ns = 0;
  return {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

}  // namespace

std::string comPortDevice(std::uint8_t comPort, const std::string& com1Device, const std::string& com2Device) {
  if (comPort == 2) return com2Device.empty() ? "/dev/ttyS1" : com2Device;
  return com1Device.empty() ? "/dev/ttyS0" : com1Device;
}

void SerialPort::setDevice(std::string device) {
  release();
  device_ = std::move(device);
}

SerialOpen SerialPort::acquire() {
  if (fd_ >= 0) return {};
  int fd = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return failure(device_, errno);
  if (!isatty(fd)) {
    ::close(fd);
    return failure(device_, ENOTTY);
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
    int error = errno;
    ::close(fd);
    return failure(device_, error);
  }
  if (!setLine(fd)) {
    int error = errno;
    ioctl(fd, TIOCNXCL);
    ::close(fd);
    return failure(device_, error);
  }
  askLowLatency(fd);
  fd_ = fd;
  failed_ = false;
  next_ = end_ = 0;
  return {};
}

void SerialPort::release() {
  if (fd_ < 0) return;
  // The exclusive flag belongs to the device, not to this descriptor: it would
  // outlive the close while anybody else (a simulator on the other side of a
  // pseudo-terminal) keeps the device open.
  ioctl(fd_, TIOCNXCL);
  ::close(fd_);
  fd_ = -1;
  next_ = end_ = 0;
}

void SerialPort::writeByte(std::uint8_t value) {
  if (fd_ < 0 || failed_) return;
  // A byte the device cannot take at once is lost, as a byte written over a
  // full transmit register would be.
  if (::write(fd_, &value, 1) < 0 && errno != EAGAIN && errno != EINTR) failed_ = true;
}

bool SerialPort::fill() {
  if (fd_ < 0 || failed_) return false;
  ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
  if (got > 0) {
    next_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
  }
  // A raw line that has nothing answers 0 (or EAGAIN); a device that is gone
  // answers with an error.
  if (got < 0 && errno != EAGAIN && errno != EINTR) failed_ = true;
  return false;
}

std::optional<std::uint8_t> SerialPort::readByte() {
  if (next_ == end_ && !fill()) return std::nullopt;
  return buffer_[next_++];
}

void SerialPort::discardInput() {
  next_ = end_ = 0;
  if (fd_ >= 0) tcflush(fd_, TCIFLUSH);
}

void SerialPort::sleepNs(std::int64_t ns) {
  timespec wait = toTimespec(ns);
  ppoll(nullptr, 0, &wait, nullptr);
}

void SerialPort::waitForByte(std::int64_t limitNs) {
  if (next_ != end_) return;
  if (fd_ < 0 || failed_) return sleepNs(limitNs);
  pollfd line{fd_, POLLIN, 0};
  timespec wait = toTimespec(limitNs);
  if (ppoll(&line, 1, &wait, nullptr) <= 0) return;
  if (line.revents & POLLIN) fill();
  if (line.revents & (POLLHUP | POLLERR | POLLNVAL)) {
    // From now on the line is silent, and must not wake every wait at once.
    failed_ = true;
    if (next_ == end_) sleepNs(limitNs);
  }
}
