// Placeholder until the folder's code lands.
