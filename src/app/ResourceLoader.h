// The resources the executable carries: the layout description and the
// pictures, read from the module with the framework's resource handle.
#pragma once

#include "afx/AfxGdiPlus.h"

#include <cstddef>
#include <memory>
#include <vector>

class LayoutConfig;

class ResourceLoader {
public:
    // The layout description into `layout`, then every embedded picture of
    // the two loaded id ranges into the image store.
    static void LoadResources(LayoutConfig& layout);
    static std::unique_ptr<Gdiplus::Bitmap> LoadPngResource(int id);
    // The resource's bytes followed by one zero byte; empty when absent.
    static std::vector<char> LoadXmlResource(int id);
    // A picture that fails to decode still comes back, measuring 0 x 0;
    // null only when memory for it cannot be had.
    static std::unique_ptr<Gdiplus::Bitmap> CreateBitmapFromMemory(const void* bytes, size_t size);
};
