#pragma once

/*
 * An ordered list of images (counted references). Saving and loading lists
 * belong to the image-file part of the library.
 */

#include "Corvex/Image.h"

#include <vector>

namespace Corvex
{

class ImageList;

class IImageList
{
public:
    virtual ~IImageList() = default;
    virtual ImagePtr operator[](unsigned int index) = 0;
    virtual unsigned int GetSize() const = 0;
    virtual ImagePtr GetByIndex(unsigned int index) const = 0;
    virtual ImagePtr GetByPixelFormat(PixelFormatEnums pixelFormat) const = 0;
    virtual void Clear() = 0;
    virtual void RemoveByIndex(unsigned int index) = 0;
    virtual void RemoveByPixelFormat(PixelFormatEnums pixelFormat) = 0;
    virtual void Append(const ImageList& list) = 0;
    virtual void Add(ImagePtr image) = 0;
    // Releases every image of the list (their stream buffers go back).
    virtual void Release() = 0;
    virtual void Save(const char* filename) = 0;
};

class ImageList : public IImageList
{
public:
    ImageList();
    ImageList(const ImageList& other);
    ImageList& operator=(const ImageList& other);
    ~ImageList() override;

    static ImageList Load(const char* filename);

    ImagePtr operator[](unsigned int index) override;
    unsigned int GetSize() const override;
    ImagePtr GetByIndex(unsigned int index) const override;
    ImagePtr GetByPixelFormat(PixelFormatEnums pixelFormat) const override;
    void Clear() override;
    void RemoveByIndex(unsigned int index) override;
    void RemoveByPixelFormat(PixelFormatEnums pixelFormat) override;
    void Append(const ImageList& list) override;
    void Add(ImagePtr image) override;
    void Release() override;
    void Save(const char* filename) override;

private:
    std::vector<ImagePtr> m_images;
};

}  // namespace Corvex
