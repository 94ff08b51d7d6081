# The layers of src/ and what each folder's library links (docs/architecture.md). Read by
# src/CMakeLists.txt, which links each library to exactly these, and by the layers test
# (tests/layers/check_layers.cmake), which fails when a file includes a folder its library does not
# link, or a library links a folder none of its files includes.

# The folders in their order, lowest first: a folder includes only folders before it.
set(ZEFRA_LAYERS platform foundation access persons refdata certifications posting needs scheduling rosters
  reports exchange shell app programs)
# The subsystems, each a library of its own once the folder has sources.
set(ZEFRA_SUBSYSTEMS access persons refdata certifications posting needs scheduling rosters reports exchange)

# The folders each folder's files include.
set(ZEFRA_USES_platform)
set(ZEFRA_USES_foundation platform)
set(ZEFRA_USES_access foundation platform)
set(ZEFRA_USES_persons foundation platform)
set(ZEFRA_USES_refdata foundation platform)
set(ZEFRA_USES_certifications foundation platform)
set(ZEFRA_USES_posting certifications foundation platform)
set(ZEFRA_USES_needs foundation platform)
set(ZEFRA_USES_scheduling persons foundation platform)
set(ZEFRA_USES_rosters foundation platform)
set(ZEFRA_USES_reports needs foundation platform)
set(ZEFRA_USES_exchange foundation platform)
set(ZEFRA_USES_shell foundation platform)
set(ZEFRA_USES_app shell access persons refdata certifications posting needs scheduling rosters reports exchange
  foundation platform)
# Two executables: zefra (the start-up, and the report process) and zefra-setup (the foundation).
set(ZEFRA_USES_programs app reports foundation platform)

# The sub-folders of platform/, lowest first, as the folders above. Beneath the UI seams and
# controls, the runtime helpers, the registry store, the engine and the security store include Qt
# Core headers only (ZEFRA_CORE_ONLY), so a program without widgets could use them.
set(ZEFRA_PLATFORM_LAYERS runtime registry engine security ui reports)
set(ZEFRA_CORE_ONLY runtime registry engine security)
