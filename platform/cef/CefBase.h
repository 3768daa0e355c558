// Reference counting of engine objects: every engine interface derives
// virtually from CefBase, and CefRefPtr holds a counted reference.
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

// Every engine interface derives virtually from CefBase, so an object that implements several
// interfaces still holds a single CefBase and one reference count.
class CefBase {
public:
    virtual void AddRef() const = 0;
    // True when this call released the last reference and deleted the object.
    virtual bool Release() const = 0;
    virtual bool HasOneRef() const = 0;

protected:
    // The destructor is protected, so code outside the hierarchy cannot delete through a CefBase
    // pointer; an object goes away only through its own Release.
    virtual ~CefBase() = default;
};

class CefRefCount {
public:
    void AddRef() const { m_count.fetch_add(1, std::memory_order_relaxed); }
    // fetch_sub returns the value before the subtraction, so 1 means the count has just reached 0;
    // acq_rel orders earlier writes before the delete that follows.
    bool Release() const { return m_count.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    bool HasOneRef() const { return m_count.load(std::memory_order_acquire) == 1; }

private:
    // Starts at 0, so a new object holds no reference until a CefRefPtr takes one with AddRef.
    mutable std::atomic<int> m_count{0};
};

// Gives a concrete class its reference count; the object deletes itself when
// the last reference goes.
#define IMPLEMENT_REFCOUNTING(ClassName)                               \
public:                                                                \
    void AddRef() const override { m_refCount.AddRef(); }              \
    bool Release() const override {                                    \
        if (m_refCount.Release()) {                                    \
            delete static_cast<const ClassName*>(this);                \
            return true;                                               \
        }                                                              \
        return false;                                                  \
    }                                                                  \
    bool HasOneRef() const override { return m_refCount.HasOneRef(); } \
                                                                       \
private:                                                               \
    CefRefCount m_refCount

template <class T>
class CefRefPtr {
public:
    CefRefPtr() = default;
    CefRefPtr(std::nullptr_t) {}
    CefRefPtr(T* object) : m_object(object) {
        if (m_object) m_object->AddRef();
    }
    // Copying goes through the raw-pointer constructor, so the copy adds its own reference.
    CefRefPtr(const CefRefPtr& other) : CefRefPtr(other.m_object) {}
    template <class U>
    CefRefPtr(const CefRefPtr<U>& other) : CefRefPtr(other.get()) {}
    // Moving takes over the reference without touching the count and leaves the source null, so
    // only one destructor releases it.
    CefRefPtr(CefRefPtr&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    ~CefRefPtr() {
        if (m_object) m_object->Release();
    }

    // The argument is taken by value and swapped, so its copy or move supplies the new reference
    // and its destructor releases the old one; self-assignment stays balanced.
    CefRefPtr& operator=(CefRefPtr other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // The implicit conversion lets a CefRefPtr go wherever a raw pointer is expected, and building
    // a CefRefPtr from that pointer again adds a reference.
    operator T*() const { return m_object; }

private:
    T* m_object = nullptr;
};
