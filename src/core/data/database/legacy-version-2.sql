-- Turns a fresh file into the version-2 layout: [Version] was a number before 2.1.
ALTER TABLE [Global Settings] DROP COLUMN [Version];
ALTER TABLE [Global Settings] ADD COLUMN [Version] NUMERIC;
UPDATE [Global Settings] SET [Version] = 2;
