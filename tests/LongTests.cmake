# The tests that take longest, with their seconds in a cold run on two cores
# (the sanitizer trees' own seconds where those are longer). CTest starts the
# costliest tests first; a fresh tree has no timings of an earlier run, and
# without these it would start tests in the order they are listed, leaving the
# program's own starts (one at a time) and the long window suites to run
# nearly alone at the end of a stage (the program's starts hold one lock, so
# any of them left out of this list ran one after another at the very end).
# Only the order changes.
#
# Read when each test folder is configured, for the tests it adds itself, and
# by CTest after the folder's discovered tests are listed (TEST_INCLUDE_FILES);
# see nodlet_order_long_tests. Names go without their variant prefix ("v64."
# and "v32." are tried); a name a tree lacks is passed over.
set(_nodlet_long_tests
  44 ModuleActionsWalkthroughTest
  40 Nodlet64.PlaysThroughTheMixersRateAndSizeChanges
  40 Nodlet32.PlaysThroughTheMixersRateAndSizeChanges
  35 CatalogueParameterSweepThreading
  35 Nodlet64.PlaysEditsSavesReopensStopsAndQuits
  23 MIDITablePanelsTest
  23 Nodlet64.ShowsATipAtFirstStartAndTheNextAfterARestart
  23 Nodlet32.ShowsATipAtFirstStartAndTheNextAfterARestart
  21 HostileValues
  20 ModuleAllocation
  24 Nodlet64.MainWindowAndTheTipComeBackWhereTheyWereUnderAWindowManager
  24 Nodlet32.MainWindowAndTheTipComeBackWhereTheyWereUnderAWindowManager
  22 Nodlet64.AsksForMissingFilesAndTheUserLocatesThem
  20 Nodlet64.ASecondStartHandsItsFileOver
  16 Nodlet64.SavesAPatchOfEveryElementAsItOpenedIt
  16 Nodlet64.SavesAPatchOfEveryElementAsItOpenedItAtBackingScale2
  14 Nodlet64.FloatingFramesLeaveTheFocusWithAnotherProgram
  14 Nodlet32.FloatingFramesLeaveTheFocusWithAnotherProgram
  11 Nodlet64.ItsQuestionsStandAboveItsFloatingWindows
  10 Nodlet64.APatchOfTheCommandLinePlacesTheWindowAndIsARecentFile
  10 Nodlet32.APatchOfTheCommandLinePlacesTheWindowAndIsARecentFile
  9 Nodlet64.MainWindowUnmaximizesToItsStoredPlaceAfterAMaximizedStart
  9 Nodlet32.MainWindowUnmaximizesToItsStoredPlaceAfterAMaximizedStart
  2 Nodlet64.KeepsAPatchsOSCRoutesThroughSaveAndImport
  2 Nodlet32.KeepsAPatchsOSCRoutesThroughSaveAndImport
  20 Nodlet32.ASecondStartHandsItsFileOver
  16 Shards/ModuleWindowCatalogueTest.EveryCatalogueModuleWithAWindowOpensOnDoubleClickMovesItsParametersAndHides/1
  15 Nodlet64.ItsFolderIsTheBaseFolderOfBundlesAndDevice
  15 Nodlet64.StartsShowsItsDefaultPatchAndQuits
  15 Nodlet32.StartsShowsItsDefaultPatchAndQuits
  15 PatchbayWalkthroughTest
  15 Nodlet64.StartsUnderAWindowManagerWithoutToolkitWarnings
  15 Nodlet32.StartsUnderAWindowManagerWithoutToolkitWarnings
  14 Shards/ModuleWindowCatalogueTest.EveryCatalogueModuleWithAWindowOpensOnDoubleClickMovesItsParametersAndHides/2
  13 Shards/ModuleWindowCatalogueTest.EveryCatalogueModuleWithAWindowOpensOnDoubleClickMovesItsParametersAndHides/3
  12 Shards/ModuleWindowCatalogueTest.EveryCatalogueModuleWithAWindowOpensOnDoubleClickMovesItsParametersAndHides/5
  13 LoadTest
  12 ServerLossTest
  12 DeviceTwoProcess
  9 DeepPull
  8 VSTFactoryTest
  7 PatchRoundTripTest
  6 StablePortsTest
  10 Values/HostileRoundTrip.SaveReadSaveGivesIdenticalBytesForEveryType/InRange
  10 Shards/ModuleWindowCatalogueTest.EveryCatalogueModuleWithAWindowOpensOnDoubleClickMovesItsParametersAndHides/0
  10 Shards/ModuleWindowCatalogueTest.EveryCatalogueModuleWithAWindowOpensOnDoubleClickMovesItsParametersAndHides/4
  10 Shards/ModuleWindowCatalogueTest.EveryCatalogueModuleWithAWindowOpensOnDoubleClickMovesItsParametersAndHides/6
  10 PagesTest
  10 PrefDialogTest
  9 DialogsTest
  8 fuzz.FixedExplorationRepeats.midi_cc
  7 DSPPageTest
  7 LooperWindow
  7 MainWindowCommandsTest
  7 MediaDropsTest
  7 Nodlet64.ServerLossNoticeClosesItself
  7 Shards/ModuleWindowCatalogueTest.EveryCatalogueModuleWithAWindowOpensOnDoubleClickMovesItsParametersAndHides/7
  7 SplashTest
  6 PatchbayTest.AtBackingScale2
  6 ViewsTest
  5 Nodlet64.WindowsAPatchOpensComeInFrontOnABareDisplay
  5 Nodlet32.WindowsAPatchOpensComeInFrontOnABareDisplay
  5 Nodlet64.EndsInOrderOnSIGTERM
  5 Nodlet64.EndsInOrderOnSIGINT
  5 Nodlet32.EndsInOrderOnSIGTERM
  5 Nodlet32.EndsInOrderOnSIGINT
  5 ParameterPadPanelsTest
  3 Nodlet64.ServerLossCloseWhileTheNoticeIsUpEndsTheProgram
  3 Nodlet64.WindowsAPatchOpensComeInFrontUnderAWindowManager
  3 Nodlet32.WindowsAPatchOpensComeInFrontUnderAWindowManager
  3 Nodlet64.ServerLossSIGTERMWhileTheNoticeIsUpEndsTheProgram
  1 Nodlet64.WithoutAudioFileBackEndSaysSoAndFails
  1 Nodlet32.WithoutAudioFileBackEndSaysSoAndFails)

list(LENGTH _nodlet_long_tests _nodlet_count)
math(EXPR _nodlet_last "${_nodlet_count} - 1")
foreach(_nodlet_i RANGE 0 ${_nodlet_last} 2)
  math(EXPR _nodlet_j "${_nodlet_i} + 1")
  list(GET _nodlet_long_tests ${_nodlet_i} _nodlet_seconds)
  list(GET _nodlet_long_tests ${_nodlet_j} _nodlet_name)
  set(_nodlet_names "${_nodlet_name}" "v64.${_nodlet_name}" "v32.${_nodlet_name}")
  if(COMMAND nodlet_order_long_tests)
    # Configuring: the tests this folder adds itself (add_test), which CTest
    # lists after its include files.
    foreach(_nodlet_test IN LISTS _nodlet_names)
      if(TEST "${_nodlet_test}")
        set_tests_properties("${_nodlet_test}" PROPERTIES COST ${_nodlet_seconds})
      endif()
    endforeach()
  else()
    set_tests_properties(${_nodlet_names} PROPERTIES COST ${_nodlet_seconds})
  endif()
endforeach()
