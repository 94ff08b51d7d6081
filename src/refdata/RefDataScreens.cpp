/*
 * Pairs each reference data screen's name with a function that makes the screen, so a screen is
 * constructed only when its function is called.
 */
#include "refdata/RefDataScreens.h"

#include "refdata/frmRefData.h"
#include "refdata/frmRefData_courses_equivalencies.h"
#include "refdata/frmRefData_courses_prereq.h"
#include "refdata/frmRefData_jobs_currency.h"
#include "refdata/frmRefData_jobs_prereq.h"

namespace zefra {

ScreenTable refdataScreens()
{
    // frmRefData::create is entered directly and receives the ScreenArgs; the other four ignore
    // them and return a widget made without a parent.
    return {
        {QStringLiteral("frmRefData"), frmRefData::create},
        {QStringLiteral("frmRefData_courses_equivalencies"), [](const ScreenArgs&) -> QWidget* { return new frmRefData_courses_equivalencies; }},
        {QStringLiteral("frmRefData_courses_prereq"), [](const ScreenArgs&) -> QWidget* { return new frmRefData_courses_prereq; }},
        {QStringLiteral("frmRefData_jobs_Currency"), [](const ScreenArgs&) -> QWidget* { return new frmRefData_jobs_Currency; }},
        {QStringLiteral("frmRefData_jobs_prereq"), [](const ScreenArgs&) -> QWidget* { return new frmRefData_jobs_prereq; }},
    };
}

} // namespace zefra
