// The pet screens under the offscreen platform: the data module's shared connection on the
// pets' schema (the screens commit on it), the tables emptied before each test, and the search
// dialogs answered by choosing the row of a given first column.
#pragma once

#include "ConexaoTeste.h"
#include "PetsTeste.h"
#include "TelaBaseTeste.h"
#include "TestDatabase.h"
#include "core/UDataSet.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"

#include <QDialog>
#include <QTimer>
#include <memory>

class TelasPetsTeste : public TelaBaseTeste
{
protected:
    void prepare() override
    {
        PetsTeste::CriarTabelas();
        PetsTeste::Limpar();
    }

    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, PetsTeste::Schema());
        dm->ZConnection->Connect();
    }

    void TearDown() override
    {
        TelaBaseTeste::TearDown();
        if (dm) {
            if (dm->ZConnection->Connected()) {
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
    }

    // A search answered as the user would: the dialog runs its search for aTexto and aColuna's
    // row equal to aValor is chosen (aValor empty: the dialog is cancelled). The caption, the
    // SQL sent and the columns shown are kept.
    std::function<int(TlstAuxiliar &)> Escolher(const QString &aTexto, const QString &aColuna, const QVariant &aValor)
    {
        return [this, aTexto, aColuna, aValor](TlstAuxiliar &d) {
            buscaTitulo = d.windowTitle();
            d.edtConsulta->setText(aTexto);
            d.Pesquisar(false);
            buscaSql = d.zrqAuxiliar->SQLText();
            buscaColunas.clear();
            for (int i = 0; i < d.zrqAuxiliar->FieldCount(); ++i) {
                if (d.zrqAuxiliar->Fields(i)->Visible) {
                    buscaColunas << d.zrqAuxiliar->Fields(i)->FieldName();
                }
            }
            if (!aValor.isValid()) {
                return int(QDialog::Rejected);
            }
            for (int i = 0; i < d.zrqAuxiliar->RecordCount(); ++i) {
                d.zrqAuxiliar->SetRecNo(i + 1);
                if (d.zrqAuxiliar->FieldByName(aColuna)->Value().toString() == aValor.toString()) {
                    return int(QDialog::Accepted);
                }
            }
            ADD_FAILURE() << "row not found: " << aValor.toString().toStdString();
            return int(QDialog::Rejected);
        };
    }

    std::unique_ptr<TDM1> dm;
    QString buscaTitulo;
    QString buscaSql;
    QStringList buscaColunas;
};
