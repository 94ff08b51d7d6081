-- Reports database (Zefra_Rpts): its own tables and the definitions of its linked tables.

-- Version of the reports database; the first three digits of the first row are checked.
CREATE TABLE tbl_zefra_version_rpts (
    vr_version        TEXT(20) COLLATE NOCASE NOT NULL,
    vr_version_date   DATETIME
);

-- Linked tables: local_name is read as source_table of the database that connect names
-- (";DATABASE=<path>"). The installation and the relink at start-up write the rows.
CREATE TABLE engine_links (
    local_name     TEXT PRIMARY KEY COLLATE NOCASE,
    connect        TEXT NOT NULL,
    source_table   TEXT NOT NULL
);
