// Placeholder until the generated tables land.
