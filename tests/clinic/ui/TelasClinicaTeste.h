// The clinic's screens under the offscreen platform: the data module's shared connection on the
// clinic's schema (the screens commit on it), the tables emptied before each test, and the
// medicine search answered by choosing a product key.
#pragma once

#include "ClinicaTeste.h"
#include "ConexaoTeste.h"
#include "TelaBaseTeste.h"
#include "TestDatabase.h"
#include "core/UDataSet.h"
#include "core/ui/UlstAuxiliar.h"
#include "database/UDM1.h"

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

class TelasClinicaTeste : public TelaBaseTeste
{
protected:
    void prepare() override
    {
        ClinicaTeste::CriarTabelas();
        ClinicaTeste::Limpar();
    }

    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, ClinicaTeste::Schema());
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

    // The search answered as the user would: the row whose "ID" is aId chosen (0: cancelled). The
    // caption and the keys offered are kept.
    std::function<int(TlstAuxiliar &)> Escolher(qint64 aId)
    {
        return [this, aId](TlstAuxiliar &d) {
            buscaTitulo = d.windowTitle();
            d.Pesquisar(false);
            buscaIds.clear();
            int escolhida = 0;
            for (int i = 0; i < d.zrqAuxiliar->RecordCount(); ++i) {
                d.zrqAuxiliar->SetRecNo(i + 1);
                const qint64 id = d.zrqAuxiliar->FieldByName(QStringLiteral("ID"))->Value().toLongLong();
                buscaIds << id;
                if (id == aId) {
                    escolhida = i + 1;
                }
            }
            if (escolhida == 0) {
                return int(QDialog::Rejected);
            }
            d.zrqAuxiliar->SetRecNo(escolhida);
            return int(QDialog::Accepted);
        };
    }

    std::unique_ptr<TDM1> dm;
    QString buscaTitulo;
    QList<qint64> buscaIds;
};
