# One line per fuzz target: its seed folders.
velmora_fuzz_smoke(fuzz_bmp ${VELMORA_TEST_DATA}/bmpsuite)
velmora_fuzz_smoke(fuzz_thumbnails ${VELMORA_TEST_DATA}/bmpsuite/g ${VELMORA_TEST_DATA}/pngsuite)
velmora_fuzz_smoke(fuzz_png ${VELMORA_TEST_DATA}/pngsuite)
velmora_fuzz_smoke(fuzz_gif ${VELMORA_TEST_DATA}/gif-test-suite)
velmora_fuzz_smoke(fuzz_jpeg ${VELMORA_TEST_DATA}/jpeg)
