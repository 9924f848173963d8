// tchost.exe: starts the stand-in host that lives in TakeCmd.dll.
extern "C" __declspec(dllimport) int TakeCmdMain(int argc, wchar_t** argv);

int wmain(int argc, wchar_t** argv) { return TakeCmdMain(argc, argv); }
