// Program entry: start-up runs the main window until it closes.
#include "gleanshot/app/shell/ImageDownloadApp.h"
#include "gleanshot/app/shell/ProgramPages.h"

int main(int argc, char *argv[])
{
    CImageDownloadApp program(programPages());
    return program.run(argc, argv);
}
