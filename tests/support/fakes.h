// Fakes for the controller's outside world. They write into one shared event
// log so that tests can check the order of writes, waits and messages.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/serial_port.h"
#include "platform/sleeper.h"
#include "platform/sysex_out.h"

namespace tessivane::testing {

using Bytes = std::vector<std::uint8_t>;

std::string hexOf(const std::uint8_t* data, std::size_t size);
inline std::string hexOf(const Bytes& bytes) {
    return hexOf(bytes.data(), bytes.size());
}

class EventLog {
  public:
    void add(std::string event);
    std::vector<std::string> events() const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

class FakeSerialPort : public SerialPort {
  public:
    explicit FakeSerialPort(EventLog& log) : log_(log) {}

    // Test controls.
    void queueIncoming(const Bytes& chunk);  // one read returns at most one queued chunk
    bool openSucceeds = true;
    bool failWrites = false;
    bool failSetters = false;
    void setOpenState(bool open);
    Bytes written() const;  // every byte written, in order
    std::vector<Bytes> writes() const;
    int flushCount() const;

    void open() override;
    void close() override;
    bool isOpen() const override;
    std::size_t available() override;
    std::size_t read(std::vector<std::uint8_t>& buffer, std::size_t size) override;
    std::size_t write(const std::uint8_t* data, std::size_t size) override;
    void flush() override;
    void setPort(const std::string& name) override;
    void setBaudrate(std::uint32_t baud) override;
    void setBytesize(int dataBits) override;
    void setParity(Parity parity) override;
    void setStopbits(StopBits stopBits) override;
    void setFlowcontrol(FlowControl flow) override;
    void setTimeout(const SerialTimeouts& timeouts) override;

  private:
    void setter(const std::string& event);

    EventLog& log_;
    mutable std::mutex mutex_;
    bool open_ = false;
    std::deque<Bytes> incoming_;
    std::vector<Bytes> writes_;
    int flushes_ = 0;
};

// Records every wait in the log ("sleep 450") without waiting.
class RecordingSleeper : public Sleeper {
  public:
    explicit RecordingSleeper(EventLog& log) : log_(log) {}
    void sleepMs(int milliseconds) override;

  private:
    EventLog& log_;
};

class RecordingMessageBox : public MessageBox {
  public:
    explicit RecordingMessageBox(EventLog& log) : log_(log) {}
    void show(const std::string& caption, const std::string& text) override;
    std::vector<std::string> texts() const;
    std::vector<std::string> captions() const;

  private:
    EventLog& log_;
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
    std::vector<std::string> captions_;
};

class RecordingSysexOut : public SysexOut {
  public:
    explicit RecordingSysexOut(EventLog& log) : log_(log) {}
    void sendSysex(const std::uint8_t* data, std::size_t size) override;

  private:
    EventLog& log_;
};

}  // namespace tessivane::testing
