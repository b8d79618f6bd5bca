#include "Corvex/ImageList.h"

#include "Internal.h"
#include "image/files/ImageFiles.h"

#include <algorithm>

namespace Corvex
{

ImageList::ImageList() = default;
ImageList::ImageList(const ImageList& other) = default;
ImageList& ImageList::operator=(const ImageList& other) = default;
ImageList::~ImageList() = default;

// A list is one file in the library's own format holding every image
// (see image/files/CorvexImageFormat.cpp for the layout).
ImageList ImageList::Load(const char* filename)
{
    ImageList list;
    for (auto& image : internal::files::LoadImageList(filename))
        list.m_images.push_back(std::move(image));
    return list;
}

ImagePtr ImageList::operator[](unsigned int index)
{
    // The list's own element, even when a subclass overrides GetByIndex.
    return ImageList::GetByIndex(index);
}

unsigned int ImageList::GetSize() const
{
    return static_cast<unsigned int>(m_images.size());
}

ImagePtr ImageList::GetByIndex(unsigned int index) const
{
    if (index >= m_images.size())
        CORVEX_THROW(CORVEX_ERR_INVALID_INDEX, "Image list index out of range.");
    return m_images[index];
}

ImagePtr ImageList::GetByPixelFormat(PixelFormatEnums pixelFormat) const
{
    for (const auto& image : m_images)
        if (image->GetPixelFormat() == pixelFormat)
            return image;
    CORVEX_THROW(CORVEX_ERR_NOT_AVAILABLE, "No image of that pixel format in the list.");
}

void ImageList::Clear()
{
    m_images.clear();
}

void ImageList::RemoveByIndex(unsigned int index)
{
    if (index >= m_images.size())
        CORVEX_THROW(CORVEX_ERR_INVALID_INDEX, "Image list index out of range.");
    m_images.erase(m_images.begin() + index);
}

void ImageList::RemoveByPixelFormat(PixelFormatEnums pixelFormat)
{
    std::erase_if(m_images, [&](const ImagePtr& image) { return image->GetPixelFormat() == pixelFormat; });
}

void ImageList::Append(const ImageList& list)
{
    const unsigned int size = list.GetSize();
    for (unsigned int i = 0; i < size; ++i)
        m_images.push_back(list.GetByIndex(i));
}

void ImageList::Add(ImagePtr image)
{
    if (!image)
        CORVEX_THROW(CORVEX_ERR_INVALID_PARAMETER, "Cannot add an empty image pointer.");
    m_images.push_back(std::move(image));
}

void ImageList::Release()
{
    for (auto& image : m_images)
        image->Release();
}

void ImageList::Save(const char* filename)
{
    internal::files::SaveImageList(m_images, filename);
}

}  // namespace Corvex
