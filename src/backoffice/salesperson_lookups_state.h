#pragma once

#include "client/salesperson_entity.h"
#include "client/salesperson_lookup.h"
#include "ui/screen_state.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class PosVendedorScreenState;

// The customer card's four reference lists and the values the card holds in
// them: the country and the activity, the state and the city each as a code
// and as the text a record or a chosen entry gives. Countries and activities
// are read when the screen opens, the states of a country whenever it is
// set, the cities of a state whenever that is; a reply for a country or a
// state no longer current is dropped.
class SalespersonLookupsState : public ScreenState {
    Q_OBJECT

  public:
    explicit SalespersonLookupsState(PosVendedorScreenState& screen);

    const QString& country() const { return m_country; }
    const QString& activity() const { return m_activity; }
    const QString& stateCode() const { return m_stateCode; }
    const QString& cityCode() const { return m_cityCode; }
    const QString& stateText() const { return m_stateText; }
    const QString& cityText() const { return m_cityText; }
    // What a save sends for the state and the city: the code, else the text.
    QString stateValue() const;
    QString cityValue() const;
    void chooseCountry(const QString& code);
    void chooseActivity(const QString& code);
    void chooseState(const QString& code);
    void chooseCity(const QString& code);

    QString companyCountry() const;
    QCoro::Task<QString> lookupLanguage() const;
    QCoro::Task<> loadLookups();
    QCoro::Task<> refreshCountries();
    QCoro::Task<> loadStates();
    QCoro::Task<> loadCities();
    const QList<SalespersonLookup>& countries() const { return m_countries; }
    const QList<SalespersonLookup>& activities() const { return m_activities; }
    const QList<SalespersonLookup>& states() const { return m_states; }
    const QList<SalespersonLookup>& cities() const { return m_cities; }
    bool loadingLookups() const { return m_loadingLookups; }
    bool countriesRefreshed() const { return m_countriesRefreshed; }
    bool loadingStates() const { return m_loadingStates; }
    bool loadingCities() const { return m_loadingCities; }
    bool canRefreshStates() const;
    bool canRefreshCities() const;

    // A new customer: the company's country, no activity, state or city.
    void clear();
    // A customer's record: its country and activity where it gives them, its
    // state and city as texts, to be found again in the lists read next.
    void take(const SalespersonEntity& record);

  signals:
    // The user has chosen a country: the tax number is checked for it again.
    void countryChosen();

  private:
    QString cityStateValue() const;

    PosVendedorScreenState& m_screen;
    QString m_country = QStringLiteral("PT");
    QString m_activity = QStringLiteral("00");
    QString m_stateCode;
    QString m_cityCode;
    QString m_stateText;
    QString m_cityText;

    QList<SalespersonLookup> m_countries;
    QList<SalespersonLookup> m_activities;
    QList<SalespersonLookup> m_states;
    QList<SalespersonLookup> m_cities;
    bool m_loadingLookups = false;
    bool m_countriesRefreshed = false;
    bool m_loadingStates = false;
    bool m_loadingCities = false;
};
