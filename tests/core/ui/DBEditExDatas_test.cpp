// The data-aware edit with a date or date-time field: shown in the Brazilian form whatever the
// machine's locale, a date left as shown not written back, a typed date written as a date.
#include "ImpressaoQt.h"
#include "core/IFieldBinding.h"
#include "core/ui/DBEditEx.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <map>

namespace Teste_DBEditExDatas {

namespace {

class CampoTeste : public IFieldBinding
{
public:
    explicit CampoTeste(QVariant v) : val(std::move(v)) {}
    QVariant value() const override { return val; }
    void setValue(const QVariant &v) override
    {
        ++escritas;
        val = v;
    }
    bool isReadOnly() const override { return false; }
    QString displayLabel() const override { return QStringLiteral("Campo"); }
    bool isNumeric() const override { return false; }
    bool isEditing() const override { return true; }
    int addObserver(std::function<void()> cb) override
    {
        observers[++ultimo] = std::move(cb);
        return ultimo;
    }
    void removeObserver(int token) override { observers.erase(token); }

    QVariant val;
    int escritas = 0;
    std::map<int, std::function<void()>> observers;
    int ultimo = 0;
};

struct Janela
{
    QWidget window;
    QLineEdit *outro;
    explicit Janela(QWidget *controle)
    {
        auto *layout = new QVBoxLayout(&window);
        outro = new QLineEdit(&window);
        layout->addWidget(outro);
        layout->addWidget(controle);
        window.show();
        QApplication::setActiveWindow(&window);
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([this] { return window.isActiveWindow() && outro->hasFocus(); }, 2000));
    }
};

} // namespace

TEST(DBEditExDatas, DatesShowInTheBrazilianFormUnderAnyLocale)
{
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Caso
    {
        QVariant valor;
        QString texto;
    };
    const Caso casos[] = {
        {QDate(2026, 12, 19), QStringLiteral("19/12/2026")},
        {QDateTime(QDate(2026, 12, 19), QTime(15, 4, 5)), QStringLiteral("19/12/2026 15:04:05")},
        {QDateTime(QDate(2026, 1, 2), QTime(0, 0)), QStringLiteral("02/01/2026 00:00:00")},
        {QVariant(QMetaType::fromType<QDate>()), QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        auto campo = std::make_shared<CampoTeste>(c.valor);
        TDBEditEx edit;
        edit.SetField(campo);
        EXPECT_EQ(edit.text(), c.texto);
    }
    QLocale::setDefault(antes);
}

TEST(DBEditExDatas, ADateLeftAsShownStaysAndATypedDateIsWrittenAsADate)
{
    auto campo = std::make_shared<CampoTeste>(QDateTime(QDate(2026, 12, 19), QTime(15, 4, 5, 500)));
    auto *edit = new TDBEditEx;
    Janela j(edit);
    edit->SetField(campo);
    edit->setFocus();
    j.outro->setFocus();
    QTest::qWaitFor([&] { return !edit->hasFocus(); }, 2000);
    EXPECT_EQ(campo->escritas, 0);
    EXPECT_EQ(campo->val.toDateTime(), QDateTime(QDate(2026, 12, 19), QTime(15, 4, 5, 500)));

    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("20/12/2026 08:30:00"));
    j.outro->setFocus();
    QTest::qWaitFor([&] { return campo->escritas > 0; }, 2000);
    EXPECT_EQ(campo->val.typeId(), QMetaType::QDateTime);
    EXPECT_EQ(campo->val.toDateTime(), QDateTime(QDate(2026, 12, 20), QTime(8, 30)));

    auto data = std::make_shared<CampoTeste>(QDate(2026, 12, 19));
    edit->SetField(data);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("01/02/2027"));
    j.outro->setFocus();
    QTest::qWaitFor([&] { return data->escritas > 0; }, 2000);
    EXPECT_EQ(data->val.typeId(), QMetaType::QDate);
    EXPECT_EQ(data->val.toDate(), QDate(2027, 2, 1));
}

} // namespace Teste_DBEditExDatas
