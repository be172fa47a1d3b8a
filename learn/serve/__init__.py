"""The playground: a local web server where a learner writes C++, runs it and
steps through its run."""
