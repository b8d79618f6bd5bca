/*
 * Keeps an ordered sequence of image pointers and offers lookup, removal, bulk release and storage
 * in one file. Indexed and format-based access goes through the shared PointerList helpers. Add
 * refuses null pointers, and the format predicate and Release rely on that when they dereference
 * elements unchecked.
 */
#include "Corvex/ImageList.h"

#include "Internal.h"
#include "PointerList.h"
#include "image/files/ImageFiles.h"

namespace Corvex
{

using Images = internal::PointerList<ImagePtr>;

ImageList::ImageList() = default;
ImageList::ImageList(const ImageList& other) = default;
ImageList& ImageList::operator=(const ImageList& other) = default;
ImageList::~ImageList() = default;

namespace
{
// Captures the format by value, because the predicate is used after this function has returned.
auto HasPixelFormat(PixelFormatEnums pixelFormat)
{
    return [pixelFormat](const ImagePtr& image) { return image->GetPixelFormat() == pixelFormat; };
}
}  // namespace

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
    return Images::At(m_images, index, "Image list index out of range.", __func__);
}

ImagePtr ImageList::GetByPixelFormat(PixelFormatEnums pixelFormat) const
{
    // Find gives an empty pointer when nothing matches; here that becomes an exception, so callers
    // need no null check.
    if (ImagePtr image = Images::Find(m_images, HasPixelFormat(pixelFormat)))
        return image;
    CORVEX_THROW(CORVEX_ERR_NOT_AVAILABLE, "No image of that pixel format in the list.");
}

void ImageList::Clear()
{
    m_images.clear();
}

void ImageList::RemoveByIndex(unsigned int index)
{
    Images::RemoveAt(m_images, index, "Image list index out of range.", __func__);
}

void ImageList::RemoveByPixelFormat(PixelFormatEnums pixelFormat)
{
    Images::RemoveIf(m_images, HasPixelFormat(pixelFormat));
}

void ImageList::Append(const ImageList& list)
{
    // The size is taken once, so appending a list to itself ends: 3 images become 6 instead of
    // growing forever.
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
    // Gives the stream buffers back but keeps the elements, so GetSize is unchanged; Clear is what
    // empties the list.
    for (auto& image : m_images)
        image->Release();
}

void ImageList::Save(const char* filename)
{
    internal::files::SaveImageList(m_images, filename);
}

}  // namespace Corvex
