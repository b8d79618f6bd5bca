// NodeCallback: the module's own class through which Python code is told when
// a node changes. A Python subclass overrides CallbackFunction; each
// registration hands the engine a callback that reaches it.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "Corvex/Exception.h"
#include "Corvex/GenApi/NodeCallback.h"

class NodeCallback {
 public:
  NodeCallback() = default;
  NodeCallback(const NodeCallback&) = delete;
  NodeCallback& operator=(const NodeCallback&) = delete;
  // Registrations outlive a deleted object harmlessly: the engine's callbacks
  // reach it only through `target_`, which the destructor clears.
  virtual ~NodeCallback() { target_->store(nullptr); }
  virtual void CallbackFunction(Corvex::GenApi::INode* node) = 0;

  // Registration handles, most recent last.
  std::vector<Corvex::GenApi::CallbackHandleType> registrations;

  // What the engine calls: forwards to the object while it exists.
  struct Invoker {
    std::shared_ptr<std::atomic<NodeCallback*>> target;
    explicit operator bool() const { return static_cast<bool>(target); }
    void operator()(Corvex::GenApi::INode* node) const {
      if (NodeCallback* callback = target->load()) callback->CallbackFunction(node);
    }
  };
  Invoker invoker() { return Invoker{target_}; }

 private:
  std::shared_ptr<std::atomic<NodeCallback*>> target_ =
      std::make_shared<std::atomic<NodeCallback*>>(this);
};

inline void RegisterNodeCallback(Corvex::GenApi::INode* pNode, NodeCallback& f) {
  f.registrations.push_back(
      Corvex::GenApi::Register(pNode, f.invoker(), Corvex::GenApi::cbPostInsideLock));
}

// Removes the most recent registration (last in, first out).
inline void DeregisterNodeCallback(NodeCallback& f) {
  if (f.registrations.empty()) {
    throw Corvex::Exception(5454, "PyCorv_wrap", "NodeCallback::GetCallbackAddr", __DATE__,
                            __TIME__, "Callback function already deregistered.",
                            Corvex::CORVEX_ERR_NOT_INITIALIZED);
  }
  const Corvex::GenApi::CallbackHandleType handle = f.registrations.back();
  f.registrations.pop_back();
  Corvex::GenApi::Deregister(handle);
}
