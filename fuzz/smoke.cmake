# One line per fuzz target: its seed folders.
velmora_fuzz_smoke(fuzz_bmp ${VELMORA_CORPORA}/bmpsuite)
velmora_fuzz_smoke(fuzz_thumbnails ${VELMORA_CORPORA}/bmpsuite/g ${VELMORA_CORPORA}/pngsuite)
velmora_fuzz_smoke(fuzz_png ${VELMORA_CORPORA}/pngsuite)
velmora_fuzz_smoke(fuzz_gif ${VELMORA_CORPORA}/gif-test-suite)
velmora_fuzz_smoke(fuzz_jpeg ${VELMORA_CORPORA}/jpeg)
