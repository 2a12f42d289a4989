// The DirectX diagnostic provider, answering for this platform layer: it provides Direct3D 9.0c.
// Its system-information container holds dwDirectXVersionMajor (9), dwDirectXVersionMinor (0)
// and szDirectXVersionLetter ("c").
#pragma once

#include "compat/win32/com.h"

struct DXDIAG_INIT_PARAMS {
  DWORD dwSize;
  DWORD dwDxDiagHeaderVersion;
  BOOL bAllowWHQLChecks;
  LPVOID pReserved;
};

constexpr DWORD DXDIAG_DX9_SDK_VERSION = 111;
constexpr HRESULT DXDIAG_E_INSUFFICIENT_BUFFER = static_cast<HRESULT>(0x8007007Au);

struct IDxDiagContainer : public IUnknown {
  virtual HRESULT GetNumberOfChildContainers(DWORD* count) = 0;
  virtual HRESULT EnumChildContainerNames(DWORD index, LPWSTR name, DWORD nameSize) = 0;
  virtual HRESULT GetChildContainer(LPCWSTR name, IDxDiagContainer** container) = 0;
  virtual HRESULT GetNumberOfProps(DWORD* count) = 0;
  virtual HRESULT EnumPropNames(DWORD index, LPWSTR name, DWORD nameSize) = 0;
  // E_INVALIDARG for a property the container does not have.
  virtual HRESULT GetProp(LPCWSTR name, VARIANT* value) = 0;
};

struct IDxDiagProvider : public IUnknown {
  virtual HRESULT Initialize(DXDIAG_INIT_PARAMS* params) = 0;
  virtual HRESULT GetRootContainer(IDxDiagContainer** container) = 0;
};

using LPDXDIAGCONTAINER = IDxDiagContainer*;
using PDXDIAGCONTAINER = IDxDiagContainer*;
using LPDXDIAGPROVIDER = IDxDiagProvider*;

extern const CLSID CLSID_DxDiagProvider;
extern const IID IID_IDxDiagProvider;
extern const IID IID_IDxDiagContainer;
