// Runs before every test file.
import { configure } from "@testing-library/react";

// Test files run side by side, and a local service answers each request: on a busy two-core
// machine an answer can take seconds, so findBy*/waitFor wait up to 5 s rather than 1 s.
configure({ asyncUtilTimeout: 5_000 });
