# Copies the files installed with the program from SOURCE into the build tree's program folder DEST, where the
# program finds them beside the executable, as it finds <prefix>/share/pursekin when installed.
# Format files, texts and the help page are the program's own and are refreshed when they change. A settings file
# that is already there is never touched: earlier versions kept the user's budget and settings in this folder, and
# the program copies them from here into the user's data folder once.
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
