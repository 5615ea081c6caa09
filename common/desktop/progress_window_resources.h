// Resource and control identifiers of frmProgress, shared by the window code
// and the programs' resource scripts (so plain macros the resource compiler reads).
#pragma once

#define IDI_FRMPROGRESS 101

#define IDC_LABEL1 1001
#define IDC_LBLTXTBOX 1002
#define IDC_PROGRESSBAR1 1003
#define IDC_LBLPRO 1004
