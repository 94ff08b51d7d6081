-- Application database (Zefra): tables and indexes.
-- Declared types are the engine's field types: TEXT(n) Text, LONGTEXT Memo, TINYINT Byte,
-- SMALLINT Integer, INTEGER Long, FLOAT Single, DOUBLE Double, CURRENCY Currency,
-- DATETIME Date/Time (ISO text), YESNO Yes/No (-1/0). Every text column compares without case.

-- Version of the database; the first column of the first row is checked against the program.
CREATE TABLE tbl_zefra_version_info (
    vi_version        TEXT(20) COLLATE NOCASE NOT NULL,
    vi_version_date   DATETIME
);

-- Business settings and the record counter, one row per key.
CREATE TABLE tbl_zefra_parameters (
    PT_Key     TEXT(50)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    PT_Value   TEXT(255) COLLATE NOCASE
);

-- Application groups: one permission, data filter and priority per workgroup group.
CREATE TABLE tbl_zefra_uac_ago_groups (
    agog_Group_Id              TEXT(50) COLLATE NOCASE NOT NULL PRIMARY KEY,
    agog_Permission            TEXT(20) COLLATE NOCASE NOT NULL,
    agog_data_filter           TEXT(20) COLLATE NOCASE NOT NULL,
    agog_MemberShip_Priority   SMALLINT NOT NULL
);

-- Objects (screens, reference tables, reports) a group's permission applies to.
CREATE TABLE tbl_zefra_uac_ago_groups_objects (
    agogo_group_id   TEXT(50) COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_uac_ago_groups (agog_Group_Id) ON DELETE CASCADE ON UPDATE CASCADE,
    agogo_obj_name   TEXT(64) COLLATE NOCASE NOT NULL,
    PRIMARY KEY (agogo_group_id, agogo_obj_name)
);
-- The permission load sorts by object name.
CREATE INDEX idx_agogo_obj_name ON tbl_zefra_uac_ago_groups_objects (agogo_obj_name);

-- Workgroup users never listed or created by the administration screens.
CREATE TABLE tbl_zefra_uac_aug_Excluded_Users (
    augeu_user_id   TEXT(20) COLLATE NOCASE NOT NULL PRIMARY KEY
);

-- Workgroup groups whose members are never listed and which are never offered.
CREATE TABLE tbl_zefra_uac_aug_excluded_groups (
    augeg_group_id   TEXT(50) COLLATE NOCASE NOT NULL PRIMARY KEY
);

-- State-NWCG unit codes; the row "*" named "wildcard" stands for all states.
CREATE TABLE tbl_zefra_nwcgs (
    state_nwcg             TEXT(6)   COLLATE NOCASE NOT NULL PRIMARY KEY,
    state_nwcg_name        TEXT(100) COLLATE NOCASE,
    nwcg_geograpnic_area   TEXT(50)  COLLATE NOCASE
);

-- Organisation level codes; each level also holds "(Wildcard)" and "(Placeholder)".
CREATE TABLE tbl_zefra_orgs_level1 (
    org_level1_abbrev   TEXT(20)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    org_level1_name     TEXT(100) COLLATE NOCASE
);

CREATE TABLE tbl_zefra_orgs_level2 (
    org_level2_abbrev   TEXT(20)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    org_level2_name     TEXT(100) COLLATE NOCASE
);

CREATE TABLE tbl_zefra_orgs_level3 (
    org_level3_abbrev   TEXT(20)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    org_level3_name     TEXT(100) COLLATE NOCASE
);

CREATE TABLE tbl_zefra_orgs_level4 (
    org_level4_abbrev   TEXT(20)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    org_level4_name     TEXT(100) COLLATE NOCASE
);

-- Persons. The unit columns are not tied to the code tables: the screens check them, and
-- imports bring persons and code tables in an order of their own.
CREATE TABLE tbl_zefra_persons (
    p_person_id                   TEXT(9)   COLLATE NOCASE NOT NULL PRIMARY KEY,
    p_last_name                   TEXT(50)  COLLATE NOCASE NOT NULL,
    p_first_name                  TEXT(50)  COLLATE NOCASE NOT NULL,
    p_middle_initial              TEXT(1)   COLLATE NOCASE,
    p_name_last_first_mi          TEXT(104) COLLATE NOCASE,
    p_job_title                   TEXT(100) COLLATE NOCASE,
    p_state_nwcg                  TEXT(6)   COLLATE NOCASE NOT NULL,
    p_org_level1                  TEXT(20)  COLLATE NOCASE NOT NULL,
    p_org_level2                  TEXT(20)  COLLATE NOCASE NOT NULL,
    p_org_level3                  TEXT(20)  COLLATE NOCASE NOT NULL,
    p_org_level4                  TEXT(20)  COLLATE NOCASE NOT NULL,
    p_employment_status           TEXT(20)  COLLATE NOCASE,  -- FK to tbl_zefra_employment_statuses added with it
    p_primary_jet_port            TEXT(10)  COLLATE NOCASE,  -- FK to tbl_zefra_jet_ports added with it
    p_secondary_jet_port          TEXT(10)  COLLATE NOCASE,  -- FK to tbl_zefra_jet_ports added with it
    p_available                   SMALLINT  CHECK (p_available IN (-1, 0)),
    p_availability_comment        TEXT(255) COLLATE NOCASE,
    p_availability_last_updated   DATETIME,
    p_review_date                 DATETIME,
    p_quals_updated               DATETIME,
    p_ant_separation_date         DATETIME,
    p_electronic_address          TEXT(50)  COLLATE NOCASE,
    p_home_address_line1          TEXT(100) COLLATE NOCASE,
    p_home_address_city           TEXT(50)  COLLATE NOCASE,
    p_home_address_state          TEXT(20)  COLLATE NOCASE,
    p_home_address_zip            TEXT(10)  COLLATE NOCASE,
    p_emergency_contact           LONGTEXT  COLLATE NOCASE,
    p_date_of_birth               DATETIME,
    p_sex                         TEXT(1)   COLLATE NOCASE,
    p_height                      TEXT(20)  COLLATE NOCASE,
    p_weight                      DOUBLE,
    p_blood_type                  TEXT(5)   COLLATE NOCASE,
    p_allergies                   TEXT(255) COLLATE NOCASE,
    p_medications                 TEXT(255) COLLATE NOCASE,
    p_clothing_size               TEXT(20)  COLLATE NOCASE,
    p_fitness_level               TEXT(5)   COLLATE NOCASE,  -- FK to tbl_zefra_fitness_levels added with it
    p_fitness_certifier           TEXT(50)  COLLATE NOCASE,  -- FK to tbl_zefra_certifiers added with it
    p_fitness_effective_date      DATETIME,
    p_fitness_expiration_date     DATETIME,
    p_fitness_comment             TEXT(255) COLLATE NOCASE,
    p_created_by                  TEXT(20)  COLLATE NOCASE,
    p_created_date                DATETIME,
    p_modified_by                 TEXT(20)  COLLATE NOCASE,
    p_modified_date               DATETIME
);
-- Name lists and searches sort by the composed name; reports by last and first name.
CREATE INDEX idx_p_name_last_first_mi ON tbl_zefra_persons (p_name_last_first_mi);
CREATE INDEX idx_p_last_first ON tbl_zefra_persons (p_last_name, p_first_name);
-- Organisation filters, selections and deletions match the whole unit, state first.
CREATE INDEX idx_p_unit ON tbl_zefra_persons
    (p_state_nwcg, p_org_level1, p_org_level2, p_org_level3, p_org_level4);

-- Phone numbers of a person; a duplicate row is refused. They go with their person.
CREATE TABLE tbl_zefra_persons_phone_numbers (
    pph_person_id           TEXT(9)  COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_persons (p_person_id) ON DELETE CASCADE ON UPDATE CASCADE,
    pph_phone_number_type   TEXT(10) COLLATE NOCASE NOT NULL,  -- FK to tbl_zefra_phone_number_types added with it
    pph_phone_number        TEXT(25) COLLATE NOCASE NOT NULL,
    PRIMARY KEY (pph_person_id, pph_phone_number_type, pph_phone_number)
);

-- Users linked to the person whose records they may see under the "Self" filter.
-- The link goes with its person.
CREATE TABLE tbl_zefra_uac_aug_user_persons (
    augup_user_id     TEXT(20) COLLATE NOCASE NOT NULL,
    augup_person_id   TEXT(9)  COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_persons (p_person_id) ON DELETE CASCADE ON UPDATE CASCADE,
    augup_comment     LONGTEXT COLLATE NOCASE,
    PRIMARY KEY (augup_user_id, augup_person_id)
);
CREATE INDEX idx_augup_person_id ON tbl_zefra_uac_aug_user_persons (augup_person_id);

-- Organisation units granted to a workgroup user; one row per unit pattern.
CREATE TABLE tbl_zefra_uac_ola_user_org (
    olauo_user_id       TEXT(20) COLLATE NOCASE NOT NULL,
    olauo_default       YESNO    NOT NULL DEFAULT 0 CHECK (olauo_default IN (-1, 0)),
    olauo_state_nwcg    TEXT(6)  COLLATE NOCASE NOT NULL,
    olauo_org_level1    TEXT(20) COLLATE NOCASE NOT NULL,
    olauo_org_level2    TEXT(20) COLLATE NOCASE NOT NULL,
    olauo_org_level3    TEXT(20) COLLATE NOCASE NOT NULL,
    olauo_org_level4    TEXT(20) COLLATE NOCASE NOT NULL,
    olauo_org_comment   LONGTEXT COLLATE NOCASE,
    PRIMARY KEY (olauo_user_id, olauo_state_nwcg,
                 olauo_org_level1, olauo_org_level2, olauo_org_level3, olauo_org_level4)
);
-- The user's default row is looked up on its own.
CREATE INDEX idx_olauo_user_default ON tbl_zefra_uac_ola_user_org (olauo_user_id, olauo_default);

-- Table-driven reference editor: menu entries.
CREATE TABLE tbl_zefra_refdata_objects (
    rdo_obj_name       TEXT(64) COLLATE NOCASE NOT NULL PRIMARY KEY,
    rdo_table_name     TEXT(64) COLLATE NOCASE NOT NULL,
    rdo_menu_caption   TEXT(64) COLLATE NOCASE NOT NULL,
    rdo_menu_seq       SMALLINT NOT NULL
);
CREATE INDEX idx_rdo_menu_seq ON tbl_zefra_refdata_objects (rdo_menu_seq);

-- Grid columns of an entry. A drop-down name that names no definition is allowed
-- (the column then has no list), so it carries no foreign key.
CREATE TABLE tbl_zefra_refdata_object_cols (
    rdoc_obj_name                     TEXT(64) COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_refdata_objects (rdo_obj_name) ON DELETE CASCADE ON UPDATE CASCADE,
    rdoc_seq                          SMALLINT NOT NULL,
    rdoc_datafield                    TEXT(64) COLLATE NOCASE NOT NULL,
    rdoc_caption                      TEXT(64) COLLATE NOCASE NOT NULL,
    rdoc_width                        DOUBLE   NOT NULL,
    rdoc_locked                       YESNO    NOT NULL DEFAULT 0 CHECK (rdoc_locked IN (-1, 0)),
    rdoc_dropdown_name                TEXT(64) COLLATE NOCASE,
    rdoc_dropdown_bound_column_name   TEXT(64) COLLATE NOCASE,
    rdoc_dropdown_LimitToList         SMALLINT NOT NULL DEFAULT 0,
    PRIMARY KEY (rdoc_obj_name, rdoc_seq)
);

-- Drop-down list definitions of the reference editor.
CREATE TABLE tbl_zefra_refdata_dropdowns (
    rdd_dropdown_name   TEXT(64) COLLATE NOCASE NOT NULL PRIMARY KEY,
    rdd_captions        YESNO    NOT NULL DEFAULT 0 CHECK (rdd_captions IN (-1, 0)),
    rdd_table_name      TEXT(64) COLLATE NOCASE NOT NULL
);

-- Columns of a drop-down list.
CREATE TABLE tbl_zefra_refdata_dropdown_cols (
    rddc_dropdown_name   TEXT(64) COLLATE NOCASE NOT NULL
        REFERENCES tbl_zefra_refdata_dropdowns (rdd_dropdown_name) ON DELETE CASCADE ON UPDATE CASCADE,
    rddc_seq             SMALLINT NOT NULL,
    rddc_datafield       TEXT(64) COLLATE NOCASE NOT NULL,
    rddc_caption         TEXT(64) COLLATE NOCASE NOT NULL,
    rddc_width           DOUBLE   NOT NULL,
    PRIMARY KEY (rddc_dropdown_name, rddc_seq)
);

-- Instructor and coordinator roster. The id may be typed, so it is not tied to the persons,
-- and a roster row stays when its person is deleted (it keeps its own copy of the data).
CREATE TABLE tbl_zefra_persons_instructors (
    pi_person_id            TEXT(9)   COLLATE NOCASE NOT NULL PRIMARY KEY,
    pi_last_name            TEXT(50)  COLLATE NOCASE NOT NULL,
    pi_first_name           TEXT(50)  COLLATE NOCASE NOT NULL,
    pi_middle_initial       TEXT(10)  COLLATE NOCASE,
    pi_name_last_first_mi   TEXT(113) COLLATE NOCASE,
    pi_instructor           YESNO     NOT NULL DEFAULT 0 CHECK (pi_instructor IN (-1, 0)),
    pi_coordinator          YESNO     NOT NULL DEFAULT 0 CHECK (pi_coordinator IN (-1, 0)),
    pi_agency               TEXT(50)  COLLATE NOCASE,
    pi_phone                TEXT(25)  COLLATE NOCASE,
    pi_pager                TEXT(25)  COLLATE NOCASE,
    pi_fax                  TEXT(25)  COLLATE NOCASE,
    pi_electronic_address   TEXT(50)  COLLATE NOCASE,
    pi_created_by           TEXT(20)  COLLATE NOCASE,
    pi_created_date         DATETIME,
    pi_modified_by          TEXT(20)  COLLATE NOCASE,
    pi_modified_date        DATETIME
);
CREATE INDEX idx_pi_name_last_first_mi ON tbl_zefra_persons_instructors (pi_name_last_first_mi);

-- Scheduled courses; the schedule key (course, risk type, start date, facility) is unique.
-- Instructor and coordinator ids name roster rows; as in the roster itself, the database
-- leaves them to the screens.
CREATE TABLE tbl_zefra_training_scheduled (
    ts_course_code      TEXT(20)  COLLATE NOCASE NOT NULL,  -- FK to tbl_zefra_courses added with it
    ts_risk_type        TEXT(20)  COLLATE NOCASE NOT NULL,  -- FK to tbl_zefra_courses added with it
    ts_start_date       DATETIME  NOT NULL,
    ts_end_date         DATETIME  NOT NULL,
    ts_start_time       TEXT(4)   COLLATE NOCASE,
    ts_end_time         TEXT(4)   COLLATE NOCASE,
    ts_facility_name    TEXT(100) COLLATE NOCASE NOT NULL,  -- FK to tbl_zefra_training_locations added with it
    ts_sponsor_agency   TEXT(100) COLLATE NOCASE,
    ts_size             TINYINT,
    ts_hours            DOUBLE,
    ts_tuition          CURRENCY,
    ts_priority         SMALLINT,
    ts_comment          TEXT(255) COLLATE NOCASE,
    ts_instructor_id    TEXT(9)   COLLATE NOCASE,
    ts_coordinator_id   TEXT(9)   COLLATE NOCASE,
    PRIMARY KEY (ts_course_code, ts_risk_type, ts_start_date, ts_facility_name)
);
-- Roster pick lists and the instructor screens find the courses of one roster person.
CREATE INDEX idx_ts_instructor_id ON tbl_zefra_training_scheduled (ts_instructor_id);
CREATE INDEX idx_ts_coordinator_id ON tbl_zefra_training_scheduled (ts_coordinator_id);
-- Facility look-ups and the later link to the training locations.
CREATE INDEX idx_ts_facility ON tbl_zefra_training_scheduled (ts_facility_name);
