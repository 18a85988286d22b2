# One line per fuzz target: its seed folders, the corpora first, then the inputs kept from
# longer runs (fuzz/seeds/<target>: cases that reached code the corpora do not). Kept inputs
# that take tens of seconds under the sanitizers (a picture at the real pixel budget) are in
# fuzz/slow-seeds/<target>, for longer runs only.
set(VELMORA_FUZZ_SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/seeds)
velmora_fuzz_smoke(fuzz_bmp ${VELMORA_TEST_DATA}/bmpsuite ${VELMORA_FUZZ_SEEDS}/fuzz_bmp)
velmora_fuzz_smoke(fuzz_thumbnails ${VELMORA_TEST_DATA}/bmpsuite/g ${VELMORA_TEST_DATA}/pngsuite ${VELMORA_FUZZ_SEEDS}/fuzz_thumbnails)
velmora_fuzz_smoke(fuzz_png ${VELMORA_TEST_DATA}/pngsuite ${VELMORA_FUZZ_SEEDS}/fuzz_png)
velmora_fuzz_smoke(fuzz_gif ${VELMORA_TEST_DATA}/gif-test-suite ${VELMORA_FUZZ_SEEDS}/fuzz_gif)
velmora_fuzz_smoke(fuzz_jpeg ${VELMORA_TEST_DATA}/jpeg ${VELMORA_FUZZ_SEEDS}/fuzz_jpeg)
velmora_fuzz_smoke(fuzz_picture_notes ${VELMORA_TEST_DATA}/gif-test-suite ${VELMORA_TEST_DATA}/jpeg ${VELMORA_TEST_DATA}/pngsuite)
