#pragma once

// The three score exports: the workbook ("匯出成Excel"), the TSC file ("匯出成績成TSC檔") and the
// score summary RPT file ("匯出成績總表RPT").
enum class ExportFormat { Workbook, Tsc, Rpt };
