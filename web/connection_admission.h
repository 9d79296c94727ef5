// How many browsers may be connected: a bound on all connections and one on
// each address, so that one busy or hostile machine cannot take every place.
// Used by the server's one thread only.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace tessivane {

class ConnectionAdmission {
  public:
    ConnectionAdmission(std::size_t total, std::size_t perAddress)
        : total_(total), perAddress_(perAddress) {}

    // Takes a place for a connection from `address`; false when either bound
    // is reached, and then nothing is taken.
    bool admit(const std::string& address);
    // Gives back a place that admit() took.
    void release(const std::string& address);

    std::size_t open() const { return open_; }
    std::size_t openFrom(const std::string& address) const;

  private:
    std::size_t total_;
    std::size_t perAddress_;
    std::size_t open_ = 0;
    std::map<std::string, std::size_t> byAddress_;  // only addresses with a place
};

}  // namespace tessivane
