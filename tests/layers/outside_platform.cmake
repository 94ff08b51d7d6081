# The members that change a row around its row edit are out of reach outside platform/: code there
# that names one does not compile. One line a member below: its name (Class::member) and what code
# outside platform would write. Each line is a test that passes only when the compiler refuses that
# statement where code outside platform stands (tests/layers/outside_platform.cpp.in), at the
# statement, naming the member (not merely suggesting it). The rows share one compile (a syntax
# check with the flags and the precompiled header of code that links the platform library): each
# row's statement stands on a line of its own in a function of its own, and is judged by what the
# compiler said of that line alone (layers/check_refused.cpp). The control compiles that file and
# passes only when every error it finds stands on a row's line, so what such code may write still
# compiles and a harness that compiles nothing cannot pass; it runs first, the rows after it.

set(ZEFRA_OUTSIDE_DIR ${CMAKE_CURRENT_BINARY_DIR}/outside_platform)
set(ZEFRA_OUTSIDE_TEMPLATE ${CMAKE_CURRENT_SOURCE_DIR}/layers/outside_platform.cpp.in)
set(ZEFRA_OUTSIDE_ROWS ${ZEFRA_OUTSIDE_DIR}/outside_platform.cpp)
set(ZEFRA_OUTSIDE_SAID ${ZEFRA_OUTSIDE_DIR}/refused.txt)

add_executable(zefra-check-refused ${CMAKE_CURRENT_SOURCE_DIR}/layers/check_refused.cpp)
target_compile_options(zefra-check-refused PRIVATE ${ZEFRA_WARNINGS})
set_target_properties(zefra-check-refused PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)

# The line of the template that a placeholder stands on.
function(zefra_template_line placeholder out)
  file(READ ${ZEFRA_OUTSIDE_TEMPLATE} template)
  string(FIND "${template}" "@${placeholder}@" at)
  string(SUBSTRING "${template}" 0 ${at} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks line)
  math(EXPR line "${line} + 1")
  set(${out} ${line} PARENT_SCOPE)
endfunction()
zefra_template_line(ZEFRA_DECLARATIONS ZEFRA_DECLARATION_LINE)
zefra_template_line(ZEFRA_STATEMENTS ZEFRA_STATEMENT_LINE)

# A row of the table: its line of text in the rows' file (a declaration or a statement), its test's
# name and what the compiler must say; the tests are added once the file's lines are known.
function(zefra_refused_row kind text name says)
  get_property(count GLOBAL PROPERTY ZEFRA_OUTSIDE_ROW_COUNT)
  if(NOT count)
    set(count 0)
  endif()
  get_property(index GLOBAL PROPERTY ZEFRA_OUTSIDE_${kind}_COUNT)
  if(NOT index)
    set(index 0)
  endif()
  get_property(lines GLOBAL PROPERTY ZEFRA_OUTSIDE_${kind}_TEXT)
  string(APPEND lines "${text} // row\n")
  set_property(GLOBAL PROPERTY ZEFRA_OUTSIDE_${kind}_TEXT "${lines}")
  foreach(field IN ITEMS kind name says index)
    set_property(GLOBAL PROPERTY ZEFRA_OUTSIDE_ROW_${count}_${field} "${${field}}")
  endforeach()
  math(EXPR index "${index} + 1")
  set_property(GLOBAL PROPERTY ZEFRA_OUTSIDE_${kind}_COUNT ${index})
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY ZEFRA_OUTSIDE_ROW_COUNT ${count})
endfunction()

# The flags of code that links the platform library, as the build compiles it (never built: the
# build's command for it, in compile_commands.json, carries the flags and the precompiled header).
set(ZEFRA_WHAT "nothing out of reach, the file whose compile command the rows take")
set(ZEFRA_DECLARATIONS "")
set(ZEFRA_STATEMENTS "")
configure_file(${ZEFRA_OUTSIDE_TEMPLATE} ${ZEFRA_OUTSIDE_DIR}/control.cpp @ONLY)
add_library(zefra_outside_platform OBJECT EXCLUDE_FROM_ALL ${ZEFRA_OUTSIDE_DIR}/control.cpp)
set_target_properties(zefra_outside_platform PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
target_link_libraries(zefra_outside_platform PRIVATE zefra_platform)
zefra_target_defaults(zefra_outside_platform)

add_test(NAME outside_platform_control
  COMMAND zefra-check-refused compile ${CMAKE_BINARY_DIR}/compile_commands.json ${ZEFRA_OUTSIDE_DIR}/control.cpp
    ${ZEFRA_OUTSIDE_ROWS} ${ZEFRA_OUTSIDE_SAID})
set_tests_properties(outside_platform_control PROPERTIES FIXTURES_SETUP zefra_outside_platform)

# An optional third argument: what the refusal says instead of the member's name (a call on a
# const object names the object's type).
function(zefra_refused_outside_platform member statement)
  string(REGEX REPLACE "^.*::" "" name "${member}")
  set(says "[^\n;]*[^A-Za-z0-9_]${name}[^A-Za-z0-9_]")
  if(ARGC GREATER 2)
    set(says "${ARGV2}")
  endif()
  string(MAKE_C_IDENTIFIER "${member}" function)
  zefra_refused_row(STATEMENT "void reach_${function}() { ${statement}; }" ${member} "${says}")
endfunction()

# A class declared where code outside declares its own, under the name of one of the platform's:
# refused at the declaration, with what to call instead.
function(zefra_refused_declaration name declaration)
  zefra_refused_row(DECLARATION "${declaration}" declared.${name} "redefinition of [^\n]*${name}.*// instead: ")
endfunction()

# A class declared by code outside under a name a header of the platform once befriended (a class of
# another header, which that header does not include), reaching a private member: refused at the
# member, as any other class is. Written in the rows' file when none of its headers completes the
# class; otherwise in a file of the table's own that includes the header given, compiled on its own
# with the same flags (its control passes only when every error stands on a row): the first such file
# that declares no class of that name and includes no header of that name, nor a header named after a
# class it declares. A header that completes another's class through its own includes shows as a
# redefinition on that row, which its test refuses.
function(zefra_refused_befriended name header declaration says)
  if(header STREQUAL "")
    zefra_refused_row(DECLARATION "${declaration}" befriended.${name} "${says}")
    return()
  endif()
  string(REGEX REPLACE "\\..*$" "" class "${name}")
  set(group 0)
  while(TRUE)
    get_property(declared GLOBAL PROPERTY ZEFRA_ALONE_${group}_CLASSES)
    get_property(headers GLOBAL PROPERTY ZEFRA_ALONE_${group}_HEADERS)
    get_filename_component(headerClass "${header}" NAME_WE)
    if(NOT class IN_LIST declared AND NOT class IN_LIST headers AND NOT headerClass IN_LIST declared)
      break()
    endif()
    math(EXPR group "${group} + 1")
  endwhile()
  get_property(groups GLOBAL PROPERTY ZEFRA_ALONE_GROUPS)
  if(NOT groups OR groups LESS_EQUAL group)
    math(EXPR groups "${group} + 1")
    set_property(GLOBAL PROPERTY ZEFRA_ALONE_GROUPS ${groups})
  endif()
  set_property(GLOBAL APPEND PROPERTY ZEFRA_ALONE_${group}_CLASSES ${class})
  get_filename_component(headerClass "${header}" NAME_WE)
  set_property(GLOBAL APPEND PROPERTY ZEFRA_ALONE_${group}_HEADERS ${headerClass})
  set_property(GLOBAL APPEND PROPERTY ZEFRA_ALONE_${group}_NAMES ${name})
  set_property(GLOBAL APPEND_STRING PROPERTY ZEFRA_ALONE_${group}_INCLUDES "#include \"${header}\"\n")
  set_property(GLOBAL APPEND_STRING PROPERTY ZEFRA_ALONE_${group}_ROWS "${declaration} // row\n")
  get_property(names GLOBAL PROPERTY ZEFRA_ALONE_${group}_NAMES)
  list(LENGTH names row)
  math(EXPR row "${row} - 1")
  set_property(GLOBAL PROPERTY ZEFRA_ALONE_${group}_SAYS_${row} "${says}")
endfunction()

# The files of those rows, each with its control, and each row's test.
function(zefra_refused_befriended_files)
  get_property(groups GLOBAL PROPERTY ZEFRA_ALONE_GROUPS)
  if(NOT groups)
    return()
  endif()
  math(EXPR last "${groups} - 1")
  foreach(group RANGE ${last})
    get_property(names GLOBAL PROPERTY ZEFRA_ALONE_${group}_NAMES)
    get_property(includes GLOBAL PROPERTY ZEFRA_ALONE_${group}_INCLUDES)
    get_property(rows GLOBAL PROPERTY ZEFRA_ALONE_${group}_ROWS)
    list(JOIN names "+" joined)
    set(file ${ZEFRA_OUTSIDE_DIR}/alone_${group}.cpp)
    set(said ${ZEFRA_OUTSIDE_DIR}/alone_${group}.txt)
    file(CONFIGURE OUTPUT ${file} CONTENT "// Code outside platform/ that includes these headers and none that completes the classes below
// (tests/layers/outside_platform.cmake).
${includes}
${rows}" @ONLY)
    add_test(NAME outside_platform_alone.${joined}
      COMMAND zefra-check-refused compile ${CMAKE_BINARY_DIR}/compile_commands.json ${ZEFRA_OUTSIDE_DIR}/control.cpp
        ${file} ${said})
    set_tests_properties(outside_platform_alone.${joined} PROPERTIES FIXTURES_SETUP zefra_outside_alone_${group})
    list(LENGTH names count)
    string(REGEX MATCHALL "\n" breaks "${includes}")
    list(LENGTH breaks included)
    math(EXPR last_row "${count} - 1")
    foreach(row RANGE ${last_row})
      list(GET names ${row} name)
      get_property(row_says GLOBAL PROPERTY ZEFRA_ALONE_${group}_SAYS_${row})
      # Below the two lines of comment, the includes and a blank line.
      math(EXPR line "${included} + 4 + ${row}")
      add_test(NAME refused_outside_platform.befriended.${name} COMMAND zefra-check-refused show ${said} ${file} ${line})
      set_tests_properties(refused_outside_platform.befriended.${name} PROPERTIES
        FIXTURES_REQUIRED zefra_outside_alone_${group}
        PASS_REGULAR_EXPRESSION "alone_${group}\\.cpp:${line}:[0-9]+: error: ${row_says}")
    endforeach()
  endforeach()
endfunction()

# A member whose refusal says what to call instead: the compiler's note quotes its declaration,
# whose comment says it ("// instead: ...").
function(zefra_refused_saying_instead member statement)
  string(REGEX REPLACE "^.*::" "" name "${member}")
  zefra_refused_outside_platform(${member} "${statement}" "[^\n;]*[^A-Za-z0-9_]${name}[^A-Za-z0-9_].*// instead: ")
endfunction()

# The table: one line a member.
zefra_refused_outside_platform(GridColumn::setValue "column.setValue(QVariant(1))")
zefra_refused_outside_platform(GridColumn::setText "column.setText(QStringLiteral(\"x\"))")
zefra_refused_outside_platform(RecordGrid::update "grid.update()")
zefra_refused_outside_platform(RecordGrid::beginCellEdit "grid.beginCellEdit(0)")
zefra_refused_outside_platform(RecordGrid::setEditText "grid.setEditText(QStringLiteral(\"x\"))")
zefra_refused_outside_platform(DataControl::setBoundChanged "dat.setBoundChanged(&combo, true)")
zefra_refused_outside_platform(DataControl::noteChangeStarted "dat.noteChangeStarted(false)")
zefra_refused_outside_platform(DataControl::noteChangeDropped "dat.noteChangeDropped()")
zefra_refused_outside_platform(DataControl::updateRecord "dat.updateRecord()")
zefra_refused_outside_platform(DataControl::dropNewRow "dat.dropNewRow()")
zefra_refused_outside_platform(RowEdit::setBoxChanged "dat.rowEdit()->setBoxChanged(0, true)")
zefra_refused_outside_platform(RowEdit::showBoxInCell "dat.rowEdit()->showBoxInCell(0, QVariant())")
# The recordset a screen reaches through its data control only reads (engine::ReadRecordset), and
# so does a clone of it; nor does a cast make it write.
zefra_refused_saying_instead(Recordset::setValue "dat.recordset().setValue(QStringLiteral(\"f\"), 1)")
zefra_refused_saying_instead(Recordset::edit "dat.recordset().edit()")
zefra_refused_saying_instead(Recordset::addNew "dat.recordset().addNew()")
zefra_refused_saying_instead(Recordset::update "dat.recordset().update()")
zefra_refused_saying_instead(Recordset::deleteRecord "dat.recordset().deleteRecord()")
zefra_refused_saying_instead(ReadRecordset::edit "dat.cloneRecordset().edit()")
zefra_refused_saying_instead(ReadRecordset::addNew "dat.cloneRecordset().addNew()")
zefra_refused_saying_instead(ReadRecordset::update "dat.cloneRecordset().update()")
zefra_refused_saying_instead(ReadRecordset::deleteRecord "dat.cloneRecordset().deleteRecord()")
zefra_refused_saying_instead(ReadRecordset::setValue "dat.cloneRecordset().setValue(QStringLiteral(\"f\"), 1)")
zefra_refused_saying_instead(ReadRecordset::field "dat.cloneRecordset().field(0).setValue(1)")
zefra_refused_outside_platform(Recordset::const_cast "const_cast<platform::engine::Recordset&>(dat.recordset()).edit()"
  "invalid [^ ]*const_cast[^ ]* from type [^\n]*ReadRecordset")
zefra_refused_outside_platform(ReadRecordset::const_cast "const_cast<platform::engine::ReadRecordset&>(dat.recordset()).edit()"
  "[^\n;]*[^A-Za-z0-9_]edit[^A-Za-z0-9_].*// instead: ")
# It holds the recordset that writes rather than being one: no cast of the compiler's reaches that
# (a reinterpret_cast or an old-style cast, which would, the seams check refuses).
zefra_refused_outside_platform(Recordset::static_cast "(void)static_cast<const platform::engine::Recordset&>(dat.recordset())"
  "invalid [^ ]*static_cast[^ ]* from type [^\n]*ReadRecordset")
zefra_refused_outside_platform(Recordset::static_cast_of_a_pointer "(void)static_cast<const platform::engine::Recordset*>(&dat.recordset())"
  "invalid [^ ]*static_cast[^ ]* from type [^\n]*ReadRecordset")
# The row edit's write side is its record's (the data control's) alone.
zefra_refused_saying_instead(RowEdit::written "dat.rowEdit()->written()")
zefra_refused_saying_instead(RowEdit::dropAll "dat.rowEdit()->dropAll()")
zefra_refused_saying_instead(RowEdit::restore "dat.rowEdit()->restore({})")
zefra_refused_saying_instead(RowEdit::held "(void)dat.rowEdit()->held()")
zefra_refused_saying_instead(RowEdit::writeFields "platform::engine::Recordset rs; dat.rowEdit()->writeFields(rs)")
zefra_refused_saying_instead(RowEdit::writeCells "platform::engine::Recordset rs; dat.rowEdit()->writeCells(rs)")
zefra_refused_saying_instead(RowEdit::boxesWritten "dat.rowEdit()->boxesWritten()")
zefra_refused_saying_instead(RowEdit::dropFields "dat.rowEdit()->dropFields()")
zefra_refused_saying_instead(RowEdit::forgetCells "dat.rowEdit()->forgetCells()")
zefra_refused_saying_instead(DataControl::forgetCells "dat.forgetCells()")
# Nor is the data control's record another row edit's, or another record the data control's row edit's.
zefra_refused_outside_platform(RowEdit::RowEdit "platform::ui::RowEdit other(&dat)" "[^\n]*RowRecord[^\n]* is an inaccessible base")
zefra_refused_outside_platform(RowEdit::setRecord "dat.rowEdit()->setRecord(nullptr)")
# The grid's parts that reach its insides cannot be declared again by another (each would get the
# grid's friendship).
zefra_refused_declaration(GridDelegate "namespace platform::ui { class GridDelegate { public: static bool reach(RecordGrid& g) { return g.beginCellEdit(0); } }; }")
zefra_refused_declaration(GridRowColumns "namespace platform::ui { class GridRowColumns { public: static void reach(RecordGrid& g) { g.setEditText({}); } }; }")
# Nor can a class declared elsewhere under a name the grid's, the data control's, the row edit's or
# the recordset's header once befriended reach their insides: what a list writes into a grid's cell
# it writes with the key the grid hands it (CellListKey), which nothing else makes; the data control
# writes its row edit through its record's own calls (RowRecord) and is handed the rows to write when
# it makes the read-only ones; a grid's columns tell the row edit they are set on that they were laid
# out anew (RowColumns).
zefra_refused_befriended(DropDownGrid ""
  "namespace platform::ui { class DropDownGrid { public: static bool reach(RecordGrid& g) { return g.beginCellEdit(0); } }; }"
  "[^\n]*beginCellEdit[^\n]* is private within this context")
zefra_refused_outside_platform(CellListKey::CellListKey "grid.cellEdit().listBeginsEdit(platform::ui::CellListKey())"
  "[^\n]*CellListKey[^\n]* is private within this context")
zefra_refused_befriended(RecordGrid platform/ui/DataControl.h
  "namespace platform::ui { class RecordGrid { public: static void reach(DataControl& d) { d.updateRecord(); } }; }"
  "[^\n]*updateRecord[^\n]* is private within this context")
zefra_refused_befriended(DataControl.RowEdit platform/ui/RowEdit.h
  "namespace platform::ui { class DataControl { public: static void reach(RowEdit& e) { e.setBoxChanged(0, true); } }; }"
  "[^\n]*setBoxChanged[^\n]* is private within this context")
zefra_refused_befriended(DataControl.Recordset platform/engine/Recordset.h
  "namespace platform::ui { class DataControl { public: static engine::Recordset& reach(engine::ReadRecordset& r) { return *r.mRows; } }; }"
  "[^\n]*mRows[^\n]* is private within this context")
# Nor can one declared under the name another header of the platform or of the foundation once
# befriended without completing it: a grid's column takes its number again from the grid it belongs
# to (GridColumn::renumber), the timers' schedule keeps their due times itself, the tab bar and the
# window tracker call what their strip and the windows hand them when they are made.
zefra_refused_befriended(RecordGrid.GridColumn platform/ui/GridColumn.h
  "namespace platform::ui { class RecordGrid { public: static void reach(GridColumn& c) { c.mIndex = 0; } }; }"
  "[^\n]*mIndex[^\n]* is private within this context")
zefra_refused_befriended(TimerScheduler platform/ui/Timer.h
  "namespace platform::ui { struct TimerScheduler { static void reach(Timer& t) { t.restart(); } }; }"
  "[^\n]*restart[^\n]* is private within this context")
zefra_refused_befriended(GuardedTabBar platform/ui/TabStrip.h
  "namespace platform::ui { class GuardedTabBar { public: static bool reach(TabStrip& s) { return s.allow(0); } }; }"
  "[^\n]*allow[^\n]* is private within this context")
zefra_refused_befriended(FormTracker foundation/Form.h
  "namespace zefra { class FormTracker { public: static void reach(FormCore& f) { f.formActivated(); } }; }"
  "[^\n]*formActivated[^\n]* is private within this context")

# The grid's cells are drawn and edited by its own delegate alone: a screen cannot give it one (nor
# through the plain item view, which the seams check refuses and the grid never asks).
zefra_refused_saying_instead(RecordGrid::setItemDelegate "grid.setItemDelegate(nullptr)")
zefra_refused_saying_instead(RecordGrid::setItemDelegateForColumn "grid.setItemDelegateForColumn(0, nullptr)")
zefra_refused_saying_instead(RecordGrid::setItemDelegateForRow "grid.setItemDelegateForRow(0, nullptr)")

# The model the grid shows only reads: a cell's text is not written through it.
set(model_reads "passing [^\n]*GridModel[^\n]* as [^\n]*this.*in call to [^\n]*setData.*// instead: ")
zefra_refused_outside_platform(RecordGrid::model "grid.model()->setData(grid.model()->index(0, 0), QVariant(1))" "${model_reads}")

zefra_refused_befriended_files()

# The rows' file: the declarations first, then the statements; and each row's test, which passes
# only when what the compiler said of its line holds the row's own words.
set(ZEFRA_WHAT "the members out of reach, one a line (tests/layers/outside_platform.cmake)")
get_property(ZEFRA_DECLARATIONS GLOBAL PROPERTY ZEFRA_OUTSIDE_DECLARATION_TEXT)
get_property(ZEFRA_STATEMENTS GLOBAL PROPERTY ZEFRA_OUTSIDE_STATEMENT_TEXT)
get_property(declared GLOBAL PROPERTY ZEFRA_OUTSIDE_DECLARATION_COUNT)
string(REGEX REPLACE "\n$" "" ZEFRA_DECLARATIONS "${ZEFRA_DECLARATIONS}")
string(REGEX REPLACE "\n$" "" ZEFRA_STATEMENTS "${ZEFRA_STATEMENTS}")
configure_file(${ZEFRA_OUTSIDE_TEMPLATE} ${ZEFRA_OUTSIDE_ROWS} @ONLY)
# The statements stand below the declarations, which take the one line of their placeholder.
math(EXPR ZEFRA_STATEMENT_LINE "${ZEFRA_STATEMENT_LINE} + ${declared} - 1")
get_property(count GLOBAL PROPERTY ZEFRA_OUTSIDE_ROW_COUNT)
math(EXPR last "${count} - 1")
foreach(row RANGE ${last})
  foreach(field IN ITEMS kind name says index)
    get_property(${field} GLOBAL PROPERTY ZEFRA_OUTSIDE_ROW_${row}_${field})
  endforeach()
  math(EXPR line "${ZEFRA_${kind}_LINE} + ${index}")
  add_test(NAME refused_outside_platform.${name}
    COMMAND zefra-check-refused show ${ZEFRA_OUTSIDE_SAID} ${ZEFRA_OUTSIDE_ROWS} ${line})
  set_tests_properties(refused_outside_platform.${name} PROPERTIES
    FIXTURES_REQUIRED zefra_outside_platform
    PASS_REGULAR_EXPRESSION "outside_platform\\.cpp:${line}:[0-9]+: error: ${says}")
endforeach()
