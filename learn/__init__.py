"""The learner's tools: records of runs, their reasons, experiments, pages and documents."""
