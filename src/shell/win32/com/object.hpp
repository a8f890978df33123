#pragma once

#include <unknwn.h>

#include <atomic>

namespace mirzu::shell::win32 {

// IUnknown for an object of ours that implements the interface `Top` (and, through inheritance,
// each of `Bases`): the reference count, and QueryInterface by the interfaces' `iid`. Made with
// one reference, which the maker adopts (ComPtr::adopt).
template <typename Top, typename... Bases>
class ComObject : public Top {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, Top::iid) || ((IsEqualIID(iid, Bases::iid)) || ...) ||
        IsEqualIID(iid, IID_IUnknown)) {
      *object = static_cast<Top*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> references_{1};
};

}  // namespace mirzu::shell::win32
