-- Turns a version-2 file into the version-1 layout: no date format column yet.
ALTER TABLE [Global Settings] DROP COLUMN [DF];
UPDATE [Global Settings] SET [Version] = 1;
