#pragma once

// Installs the desktop's real message boxes, file dialogs and "open" into the platform layer.
void InstallUiPlatform();
