# The members that change a row around its row edit are out of reach outside platform/: code there
# that names one does not compile. One line a member below: its name (Class::member) and what code
# outside platform would write. Each line is a test that compiles that statement where code outside
# platform stands (tests/layers/outside_platform.cpp.in) and passes only when the compiler refuses it
# at that statement, naming the member (not merely suggesting it). The control, the same file
# without such a statement, must compile, so a harness that compiles nothing cannot pass; it runs
# first, the rest side by side. The compiles are syntax checks only.

set(ZEFRA_OUTSIDE_DIR ${CMAKE_CURRENT_BINARY_DIR}/outside_platform)
set(ZEFRA_OUTSIDE_TEMPLATE ${CMAKE_CURRENT_SOURCE_DIR}/layers/outside_platform.cpp.in)

# The line the statement stands on in every generated file.
file(READ ${ZEFRA_OUTSIDE_TEMPLATE} template)
string(FIND "${template}" "@ZEFRA_STATEMENT@" at)
string(SUBSTRING "${template}" 0 ${at} before)
string(REGEX MATCHALL "\n" breaks "${before}")
list(LENGTH breaks ZEFRA_OUTSIDE_LINE)
math(EXPR ZEFRA_OUTSIDE_LINE "${ZEFRA_OUTSIDE_LINE} + 1")
# And the line of a declaration at namespace scope.
string(FIND "${template}" "@ZEFRA_DECLARATION@" at)
string(SUBSTRING "${template}" 0 ${at} before)
string(REGEX MATCHALL "\n" breaks "${before}")
list(LENGTH breaks ZEFRA_DECLARATION_LINE)
math(EXPR ZEFRA_DECLARATION_LINE "${ZEFRA_DECLARATION_LINE} + 1")

# The flags of code that links the platform library, as its targets get them (never built: it only
# carries the flags).
set(ZEFRA_ROW control)
set(ZEFRA_STATEMENT "")
set(ZEFRA_DECLARATION "")
configure_file(${ZEFRA_OUTSIDE_TEMPLATE} ${ZEFRA_OUTSIDE_DIR}/control.cpp @ONLY)
add_library(zefra_outside_platform OBJECT EXCLUDE_FROM_ALL ${ZEFRA_OUTSIDE_DIR}/control.cpp)
set_target_properties(zefra_outside_platform PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
target_link_libraries(zefra_outside_platform PRIVATE zefra_platform)
set(flags "$<REMOVE_DUPLICATES:$<TARGET_PROPERTY:zefra_outside_platform,COMPILE_OPTIONS>>")
set(dirs "$<REMOVE_DUPLICATES:$<TARGET_PROPERTY:zefra_outside_platform,INCLUDE_DIRECTORIES>>")
set(defines "$<REMOVE_DUPLICATES:$<TARGET_PROPERTY:zefra_outside_platform,COMPILE_DEFINITIONS>>")
# Each argument quoted: a checkout under a folder with blanks in its name is one include folder.
file(GENERATE OUTPUT ${ZEFRA_OUTSIDE_DIR}/flags.rsp CONTENT
"${CMAKE_CXX${CMAKE_CXX_STANDARD}_STANDARD_COMPILE_OPTION}
-fsyntax-only
$<$<BOOL:${flags}>:\"$<JOIN:${flags},\"\n\">\">
$<$<BOOL:${dirs}>:\"-I$<JOIN:${dirs},\"\n\"-I>\">
$<$<BOOL:${defines}>:\"-D$<JOIN:${defines},\"\n\"-D>\">
")
set(ZEFRA_OUTSIDE_COMPILE ${CMAKE_CXX_COMPILER} @${ZEFRA_OUTSIDE_DIR}/flags.rsp)

add_test(NAME outside_platform_control COMMAND ${ZEFRA_OUTSIDE_COMPILE} ${ZEFRA_OUTSIDE_DIR}/control.cpp)
set_tests_properties(outside_platform_control PROPERTIES FIXTURES_SETUP zefra_outside_platform)

# An optional third argument: what the refusal says instead of the member's name (a call on a
# const object names the object's type).
function(zefra_refused_outside_platform member statement)
  string(REGEX REPLACE "^.*::" "" name "${member}")
  set(says "[^\n;]*[^A-Za-z0-9_]${name}[^A-Za-z0-9_]")
  if(ARGC GREATER 2)
    set(says "${ARGV2}")
  endif()
  string(REPLACE "::" "_" file "${member}")
  set(ZEFRA_ROW "${member}")
  set(ZEFRA_STATEMENT "${statement}")
  configure_file(${ZEFRA_OUTSIDE_TEMPLATE} ${ZEFRA_OUTSIDE_DIR}/${file}.cpp @ONLY)
  add_test(NAME refused_outside_platform.${member} COMMAND ${ZEFRA_OUTSIDE_COMPILE} ${ZEFRA_OUTSIDE_DIR}/${file}.cpp)
  set_tests_properties(refused_outside_platform.${member} PROPERTIES
    FIXTURES_REQUIRED zefra_outside_platform
    PASS_REGULAR_EXPRESSION "${file}\\.cpp:${ZEFRA_OUTSIDE_LINE}:[0-9]+: error: ${says}")
endfunction()

# A class declared where code outside declares its own, under the name of one of the platform's:
# refused at the declaration, with what to call instead.
function(zefra_refused_declaration name declaration)
  set(ZEFRA_ROW "${name}")
  set(ZEFRA_STATEMENT "")
  set(ZEFRA_DECLARATION "${declaration}")
  configure_file(${ZEFRA_OUTSIDE_TEMPLATE} ${ZEFRA_OUTSIDE_DIR}/declared_${name}.cpp @ONLY)
  add_test(NAME refused_outside_platform.declared.${name} COMMAND ${ZEFRA_OUTSIDE_COMPILE} ${ZEFRA_OUTSIDE_DIR}/declared_${name}.cpp)
  set_tests_properties(refused_outside_platform.declared.${name} PROPERTIES
    FIXTURES_REQUIRED zefra_outside_platform
    PASS_REGULAR_EXPRESSION "declared_${name}\\.cpp:${ZEFRA_DECLARATION_LINE}:[0-9]+: error: redefinition of [^\n]*${name}.*// instead: ")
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
zefra_refused_outside_platform(Recordset::static_cast "(void)static_cast<const platform::engine::Recordset&>(dat.recordset())"
  "[^\n]*Recordset[^\n]* is an inaccessible base")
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
# The model the grid shows only reads: a cell's text is not written through it.
set(model_reads "passing [^\n]*GridModel[^\n]* as [^\n]*this.*in call to [^\n]*setData.*// instead: ")
zefra_refused_outside_platform(RecordGrid::model "grid.model()->setData(grid.model()->index(0, 0), QVariant(1))" "${model_reads}")
zefra_refused_outside_platform(RecordGrid::gridModel "grid.gridModel()->setData(grid.gridModel()->index(0, 0), QVariant(1))" "${model_reads}")
