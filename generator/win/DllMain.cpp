// Zalto.dll's entry point and its one export.
#include <windows.h>

#include "generator/CreateNum.h"
#include "generator/win/Boundary.h"
#include "generator/win/OleCell.h"

// Loading installs the Windows side of the generator: the boundary that every interface
// operation runs through, the way host code is called from inside one, the control created by
// class identifier, the wrapping of the host control's IDispatch pointer that Setcell1
// receives, and the guarded copy through which the host's lists and records are read. The
// caller's floating-point mode is left as it is.
extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      if (!zalto::win::BoundaryProcessAttach()) return FALSE;
      zalto::SetBoundaryHook(&zalto::win::RunAtBoundary);
      zalto::SetHostCodeHook(&zalto::win::RunHostCode);
      zalto::SetControlFactory(&zalto::win::CreateOleControl);
      zalto::SetControlAdapter(&zalto::win::AdaptControl);
      zalto::SetHostCopy(&zalto::win::GuardedHostCopy);
      break;
    case DLL_THREAD_DETACH:
      zalto::win::BoundaryThreadDetach();
      break;
    case DLL_PROCESS_DETACH:
      zalto::win::BoundaryProcessDetach(reserved != nullptr);
      break;
    default:
      break;
  }
  return TRUE;
}

// CreateData (ordinal 1), as declared in CreateNum.h.
extern "C" void ZALTO_REGISTER CreateData(int32_t /*ignored*/, zalto::IAutoZalto** variable) {
  zalto::CallThrough(&zalto::win::RunAtBoundary, [&] { zalto::CreateDataImpl(variable); });
}
