// Reference counting and QueryInterface for the objects of the stand-in layer: each implements one
// interface chain and names the interface ids besides IID_IUnknown that it answers to (none by
// default). The count starts at 1 for the creator and the object deletes itself at 0.
#pragma once

#include <atomic>
#include <initializer_list>

#include "compat/win32/win_types.h"

namespace compat {

template <class Interface>
class ComObject : public Interface {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || Answers(riid)) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return m_references.fetch_add(1) + 1; }
  ULONG Release() override {
    ULONG left = m_references.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;
  // The interface ids besides IID_IUnknown that this object answers to.
  virtual bool Answers(REFIID) const { return false; }
  static bool OneOf(REFIID riid, std::initializer_list<const IID*> ids) {
    for (const IID* id : ids)
      if (riid == *id) return true;
    return false;
  }

 private:
  std::atomic<ULONG> m_references{1};
};

}  // namespace compat
