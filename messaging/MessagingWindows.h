#pragma once

// Registers the windows of composition, senders, templates and envelopes with the window registry.
void RegisterMessagingWindows();
