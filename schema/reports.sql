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

-- The incident qualification card: one row per person, filled by the program for each card
-- (at most eight qualifications a person).
CREATE TABLE tbl_zefra_bar_code (
    Person_Id         TEXT(9)   COLLATE NOCASE NOT NULL PRIMARY KEY,
    Last_first_mi     TEXT(104) COLLATE NOCASE,
    State_NWCG        TEXT(6)   COLLATE NOCASE,
    Primary_jetport   TEXT(10)  COLLATE NOCASE,
    Qual_Code1 TEXT(20) COLLATE NOCASE, Qual_Type1 TEXT(10) COLLATE NOCASE,
    Qual_Code2 TEXT(20) COLLATE NOCASE, Qual_Type2 TEXT(10) COLLATE NOCASE,
    Qual_Code3 TEXT(20) COLLATE NOCASE, Qual_Type3 TEXT(10) COLLATE NOCASE,
    Qual_Code4 TEXT(20) COLLATE NOCASE, Qual_Type4 TEXT(10) COLLATE NOCASE,
    Qual_Code5 TEXT(20) COLLATE NOCASE, Qual_Type5 TEXT(10) COLLATE NOCASE,
    Qual_Code6 TEXT(20) COLLATE NOCASE, Qual_Type6 TEXT(10) COLLATE NOCASE,
    Qual_Code7 TEXT(20) COLLATE NOCASE, Qual_Type7 TEXT(10) COLLATE NOCASE,
    Qual_Code8 TEXT(20) COLLATE NOCASE, Qual_Type8 TEXT(10) COLLATE NOCASE
);

-- Approval texts printed on the card; one row.
CREATE TABLE tbl_zefra_card_defaults (
    cd_approved_by     TEXT(50) COLLATE NOCASE,
    cd_date_approved   DATETIME,
    cd_title           TEXT(50) COLLATE NOCASE
);

-- Whether the card shows the person id masked; one row.
CREATE TABLE tbl_zefra_ssn_mask (
    sm_mask_ssn   YESNO NOT NULL DEFAULT 0 CHECK (sm_mask_ssn IN (-1, 0))
);
