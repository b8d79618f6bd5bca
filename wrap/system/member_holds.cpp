// Feature members of cameras and interfaces (camera.Width, camera.TLDevice,
// interface.TLInterface) point into the object behind the smart pointer they
// were taken from. Such a member keeps that object alive through the SDK's
// member hold rather than through the Python smart pointer: the object outlives
// a camera dropped and forgotten, yet the system can still be released while a
// program keeps, say, a TransportLayerDevice taken from a camera it dropped.
#include "Corvex/Camera.h"
#include "Corvex/Interface.h"
#include "pycorv/runtime.h"

namespace {

template <class Declared, class Held>
std::shared_ptr<void> hold_members(void* owner) {
  return Corvex::internal::HoldForMembers(static_cast<const Held&>(*static_cast<Declared*>(owner)));
}

[[maybe_unused]] const bool registered = [] {
  using CameraBasePtr = Corvex::BasePtr<Corvex::Camera, Corvex::ICameraBase>;
  using InterfaceBasePtr = Corvex::BasePtr<Corvex::IInterface>;
  pycorv::rt::set_owner_hold("_p_Corvex__CameraPtr",
                             hold_members<Corvex::CameraPtr, CameraBasePtr>);
  pycorv::rt::set_owner_hold("_p_Corvex__BasePtrT_Corvex__Camera_Corvex__ICameraBase_t",
                             hold_members<CameraBasePtr, CameraBasePtr>);
  pycorv::rt::set_owner_hold("_p_Corvex__InterfacePtr",
                             hold_members<Corvex::InterfacePtr, InterfaceBasePtr>);
  pycorv::rt::set_owner_hold("_p_Corvex__BasePtrT_Corvex__IInterface_t",
                             hold_members<InterfaceBasePtr, InterfaceBasePtr>);
  return true;
}();

}  // namespace
