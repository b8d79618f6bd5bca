// A small native library for the generator's own tests: each class shows one
// construct of the declaration language working end to end through Python.
#pragma once

#include <Python.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Corvex/BasePtr.h"
#include "Corvex/CorvexDefs.h"
#include "Corvex/Exception.h"
#include "Corvex/GenApi/Types.h"
#include "Corvex/GenICam/GCString.h"
#include "Corvex/GenICam/GCStringVector.h"

namespace Peer {

// A slot in this module's static data.
inline Corvex::GenApi::EAccessMode* ModeSlot() {
  static Corvex::GenApi::EAccessMode mode = Corvex::GenApi::NI;
  return &mode;
}
inline int ModeValue() {
  return *ModeSlot();
}
inline unsigned int* CountingWords() {
  static unsigned int words[4] = {1, 2, 3, 4};
  return words;
}

class Shape {
 public:
  virtual ~Shape() = default;
  virtual double Area() const = 0;
  virtual const char* Kind() const { return "shape"; }
};

class Tagged {
 public:
  virtual ~Tagged() = default;
  int Tag() const { return tag; }
  int tag = 7;
};

class Square : public Shape {
 public:
  explicit Square(double side = 1.0) : side(side) {}
  double Area() const override { return side * side; }
  const char* Kind() const override { return "square"; }
  void Grow(double by) { side += by; }
  static int Corners() { return 4; }
  double side;
};

// A second base lies at an offset: upcasts must move the address.
class TaggedSquare : public Square, public Tagged {
 public:
  explicit TaggedSquare(double side) : Square(side) { tag = 42; }
};

using SquarePtr = Corvex::BasePtr<Square, Shape>;

inline SquarePtr MakeSquare(double side) {
  return SquarePtr(new Square(side));
}
inline int TagOf(const Tagged* tagged) {
  return tagged ? tagged->Tag() : -1;
}
inline double AreaOf(const Shape& shape) {
  return shape.Area();
}
// A console argument vector joined with '|' (a null entry as "(null)"); the
// entry after the last must be null.
inline std::string JoinArguments(const char* separator, int count, char** values) {
  std::string joined;
  for (int k = 0; k < count; ++k) {
    if (k) joined += separator;
    joined += values[k] ? values[k] : "(null)";
  }
  return values[count] == nullptr ? joined : "(no end)";
}

struct Record {
  Record() : versionRef(version) {}
  unsigned int reserved[4] = {};
  Corvex::LibraryVersion version{};
  Corvex::LibraryVersion& versionRef;
  std::string label;
  unsigned int Sum() const { return reserved[0] + reserved[1] + reserved[2] + reserved[3]; }
};

// A record holding a Python object: a reference of its own, given back when
// it goes (its destructor runs with the interpreter lock released).
struct Holder {
  Holder() = default;
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  ~Holder() {
    if (!value || !Py_IsInitialized()) return;
    const PyGILState_STATE state = PyGILState_Ensure();
    Py_DECREF(value);
    PyGILState_Release(state);
  }
  PyObject* value = nullptr;
};

class Table {
 public:
  explicit Table(int64_t count) {
    for (int64_t i = 0; i < count; ++i) values.push_back(i * 10);
  }
  int64_t At(size_t index) const {
    if (index >= values.size())
      CORVEX_THROW(Corvex::CORVEX_ERR_INVALID_INDEX, "Index beyond the table");
    return values[index];
  }
  size_t Size() const { return values.size(); }
  bool Divide(int dividend, int divisor, int* quotient, int* remainder) const {
    if (!divisor) return false;
    *quotient = dividend / divisor;
    *remainder = dividend % divisor;
    return true;
  }
  void Words(Corvex::GenICam::gcstring_vector& out) const {
    out.push_back("alpha");
    out.push_back("beta");
  }
  int64_t IndexOf(int64_t value) const {
    const auto found = std::find(values.begin(), values.end(), value);
    return found == values.end() ? -1 : found - values.begin();
  }
  // The value written in decimal; -1 for text that is not a number.
  int64_t IndexOf(const std::string& decimal) const {
    int64_t value = 0;
    const char* end = decimal.data() + decimal.size();
    const auto [stop, error] = std::from_chars(decimal.data(), end, value);
    return error == std::errc() && stop == end ? IndexOf(value) : -1;
  }
  std::vector<int64_t> values;
};

template <class T>
class Box {
 public:
  Box() = default;
  T Get() const { return value; }
  void Set(T v) { value = v; }
  T value{};
};

// Members of a class that Python may subclass run with the interpreter lock
// held; their virtual functions reach Python overrides through a director.
class Visitor {
 public:
  virtual ~Visitor() = default;
  virtual bool HoldsInterpreterLock() const { return PyGILState_Check() != 0; }
  virtual int64_t Visit(int64_t value) { return value + 1; }
};

class Listener {
 public:
  virtual ~Listener() = default;
  virtual void OnEvent(int code) = 0;
};

inline int64_t VisitTwice(Visitor& visitor, int64_t value) {
  return visitor.Visit(visitor.Visit(value));
}

// Calls the visitor from a thread the interpreter has never seen.
inline int64_t VisitOnThread(Visitor& visitor, int64_t value) {
  int64_t result = 0;
  std::string error;
  std::thread worker([&] {
    try {
      result = visitor.Visit(value);
    } catch (const std::exception& e) {
      error = e.what();
    }
  });
  worker.join();
  if (!error.empty()) CORVEX_THROW(Corvex::CORVEX_ERR_ERROR, error.c_str());
  return result;
}

inline void Fire(Listener& listener, int code) {
  listener.OnEvent(code);
}

class Plain {
 public:
  bool HoldsInterpreterLock() const { return PyGILState_Check() != 0; }
};

}  // namespace Peer
