#pragma once

// Lists of cameras; a list holds a counted reference on each camera.

#include "Corvex/Camera.h"

#include <string>
#include <vector>

namespace Corvex
{

class CameraList;

class ICameraList
{
public:
    virtual ~ICameraList() = default;
    virtual CameraPtr operator[](unsigned int index) = 0;
    virtual unsigned int GetSize() const = 0;
    virtual CameraPtr GetByIndex(unsigned int index) const = 0;
    // An empty pointer when no camera of the list has that serial number / ID.
    virtual CameraPtr GetBySerial(std::string serialNumber) const = 0;
    virtual CameraPtr GetByDeviceID(std::string deviceID) const = 0;
    virtual void Clear() = 0;
    virtual void RemoveBySerial(std::string serialNumber) = 0;
    virtual void RemoveByIndex(unsigned int index) = 0;
    virtual void RemoveByDeviceID(std::string deviceID) = 0;
    // Adds the cameras of list that this list does not hold yet.
    virtual void Append(const CameraList& list) = 0;
};

class CameraList : public ICameraList
{
public:
    CameraList();
    CameraList(const CameraList& other);
    CameraList& operator=(const CameraList& other);
    ~CameraList() override;

    CameraPtr operator[](unsigned int index) override;
    unsigned int GetSize() const override;
    CameraPtr GetByIndex(unsigned int index) const override;
    CameraPtr GetBySerial(std::string serialNumber) const override;
    CameraPtr GetByDeviceID(std::string deviceID) const override;
    void Clear() override;
    void RemoveBySerial(std::string serialNumber) override;
    void RemoveByIndex(unsigned int index) override;
    void RemoveByDeviceID(std::string deviceID) override;
    void Append(const CameraList& list) override;

    // For the library: adds one camera.
    void Add(const CameraPtr& camera);

private:
    std::vector<CameraPtr> m_cameras;
};

}  // namespace Corvex
