# Copies the files installed with the program from SOURCE into the program folder DEST.
# Format files, texts and the help page are the program's own and are refreshed when they change.
# The settings file is copied only when none exists: it holds the user's choices. Data files are never shipped.
file(MAKE_DIRECTORY ${DEST}/DataFiles ${DEST}/Text ${DEST}/html)
file(GLOB formats ${SOURCE}/DataFiles/*_format.txt)
foreach(f ${formats} )
    get_filename_component(name ${f} NAME)
    file(COPY_FILE ${f} ${DEST}/DataFiles/${name} ONLY_IF_DIFFERENT)
endforeach()
if(NOT EXISTS ${DEST}/DataFiles/appdat.dat)
    file(COPY_FILE ${SOURCE}/DataFiles/appdat.dat ${DEST}/DataFiles/appdat.dat)
endif()
foreach(folder Text html)
    file(GLOB files ${SOURCE}/${folder}/*)
    foreach(f ${files})
        get_filename_component(name ${f} NAME)
        file(COPY_FILE ${f} ${DEST}/${folder}/${name} ONLY_IF_DIFFERENT)
    endforeach()
endforeach()
