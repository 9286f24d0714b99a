# cmake -DSOURCE=assets -DGENERATED=build/assets -DOUT=DIR -P phone_pack.cmake
# The asset pack as the phone reads it: one tree, the manifest and drawings the generator reads left out.
file(REMOVE_RECURSE ${OUT})
file(COPY ${SOURCE}/ DESTINATION ${OUT} PATTERN "manifest.json" EXCLUDE PATTERN "manifest" EXCLUDE PATTERN "art" EXCLUDE)
file(COPY ${GENERATED}/ DESTINATION ${OUT})
