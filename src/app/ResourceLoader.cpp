#include "app/ResourceLoader.h"

#include "app/ImageManager.h"
#include "handles/ComPtr.h"
#include "handles/GlobalMemory.h"
#include "layout/LayoutConfig.h"
#include "res/resource.h"

#include <objidl.h>

#include <cstring>

namespace {
// Picture ids the start-up loads; others in the resources are ignored.
constexpr int kPictureRanges[][2] = {{1001, 1199}, {10001, 10005}};

// A resource of `type` with the integer id, locked in memory, or none.
struct ResourceBytes {
    const void* data = nullptr;
    DWORD size = 0;
};

ResourceBytes FindResourceBytes(int id, LPCWSTR type) {
    HMODULE module = AfxGetResourceHandle();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded) return {};
    return {LockResource(loaded), SizeofResource(module, found)};
}
}  // namespace

void ResourceLoader::LoadResources(LayoutConfig& layout) {
    std::vector<char> text = LoadXmlResource(IDR_LAYOUT_XML);
    if (!text.empty()) layout.LoadFromText(text.data());

    for (const auto& range : kPictureRanges) {
        for (int id = range[0]; id <= range[1]; ++id) {
            std::unique_ptr<Gdiplus::Bitmap> bitmap = LoadPngResource(id);
            if (bitmap) CImageManager::Instance().Add(id, bitmap, false);
        }
    }
}

std::unique_ptr<Gdiplus::Bitmap> ResourceLoader::LoadPngResource(int id) {
    ResourceBytes png = FindResourceBytes(id, L"PNG");
    if (!png.data) return nullptr;
    return CreateBitmapFromMemory(png.data, png.size);
}

std::vector<char> ResourceLoader::LoadXmlResource(int id) {
    ResourceBytes xml = FindResourceBytes(id, L"XML");
    if (!xml.data) return {};
    std::vector<char> text(xml.size + 1, '\0');
    std::memcpy(text.data(), xml.data, xml.size);
    return text;
}

std::unique_ptr<Gdiplus::Bitmap> ResourceLoader::CreateBitmapFromMemory(const void* bytes,
                                                                        size_t size) {
    GlobalMemory memory(size);
    if (!memory) return nullptr;
    void* target = GlobalLock(memory.get());
    if (!target) return nullptr;
    std::memcpy(target, bytes, size);
    GlobalUnlock(memory.get());

    ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(memory.get(), TRUE, stream.out()))) return nullptr;
    memory.release();  // the stream frees it now
    // GDI+ keeps its own reference to the stream for as long as it needs the
    // bytes. Its objects come from its own allocator, which answers null when
    // out of memory rather than throwing.
    return std::unique_ptr<Gdiplus::Bitmap>(new Gdiplus::Bitmap(stream.get()));
}
