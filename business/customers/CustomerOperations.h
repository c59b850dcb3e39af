// Installs what the lower business model reaches through hooks: the split
// of every customer at a new network sheet. Called once at start-up.
#pragma once

void InstallCustomerOperations();
